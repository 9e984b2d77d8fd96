/*
 * Drives the four editor windows by clicks, key presses and direct handler calls, then checks the
 * editor text, the written files and the recorded prompts. A test that needs windows builds its
 * own Fixture, so no window or editor state passes from one test to the next. ScriptedPrompts
 * takes the place of the user: queued paths answer the file and folder dialogs, and shown messages
 * are kept by kind for counting. Autosave is tested with a replaceable clock, and most ticks are
 * made by calling the timer handler directly, so file names are predictable and no test waits
 * minutes.
 */
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "core/Failure.h"
#include "core/WindowRegistry.h"
#include "editor/Autosave.h"
#include "editor/EditorWindows.h"
#include "editor/InsertSnippet.h"
#include "editor/NewScriptWindows.h"
#include "editor/ScriptEditor.h"
#include "editor/ScriptFiles.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The editor, its files and the registry with the four windows, as the
// program has them after start-up.
struct Fixture {
    // The order of these members matters: files takes the address of editor, and destruction runs
    // backwards, so the registry goes before the objects its windows were registered with.
    ScriptEditor editor;
    ScriptFiles files{&editor};
    WindowRegistry registry;
    // Registration has to come before createAll; the accessors below then look the windows up by
    // number, and the tests use the returned pointers unchecked.
    Fixture()
    {
        registerEditorWindows(registry, files);
        registry.createAll();
    }
    TForm269 *neu() const { return registry.as<TForm269>(269); }
    TForm270 *author() const { return registry.as<TForm270>(270); }
    TForm530 *kind() const { return registry.as<TForm530>(530); }
    TForm531 *autosave() const { return registry.as<TForm531>(531); }
};

QPair<int, int> caretLineColumn(ScriptEditor &e)
{
    int line, index;
    e.getCursorPosition(&line, &index);
    return {line, index};
}

// An error box that stays open while the timer ticks once more.
class BoxWithTick : public ScriptedPrompts
{
public:
    // Runs synchronously inside error(), as if the box were still open. Left empty, the class
    // behaves like plain ScriptedPrompts.
    std::function<void()> duringBox;
    void error(const QString &text) override
    {
        // The text is recorded before the hook runs, so the outer box already counts when the hook
        // causes another failure.
        ScriptedPrompts::error(text);
        if (duringBox)
            duringBox();
    }
};

} // namespace

// Qt Test runs the private slots as tests, except init and cleanup, which it calls around each
// test and each data row, and the _data slots, which supply the rows.
class TestEditorWindows : public QObject
{
    Q_OBJECT
private slots:
    // Each test or data row starts with an empty folder. A failure here makes Qt Test skip the
    // test function itself.
    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
    }
    // Deletes the folder with its contents, also after a failed test. A file written elsewhere has
    // to be removed by the test that made it.
    void cleanup() { m_tmp.reset(); }

    void discardThenLocalAuthorInfo();
    void globalAuthorInfoAndNo();
    void saveInNewWindow();
    void enterAndEscape();
    void autosaveFileName_data();
    void autosaveFileName();
    void activationLastCheckedWins();
    void activationRefusesUnusableFolder_data();
    void activationRefusesUnusableFolder();
    void tickWritesStampedFileAndSchliessenStops();
    void ticksRunInsideModalBox();
    void oneErrorBoxAtATime();
    void folderPickerCancelEmptiesField();

private:
    QString path(const QString &name) const { return m_tmp->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_tmp;
};

void TestEditorWindows::discardThenLocalAuthorInfo()
{
    Fixture f;
    f.editor.setScriptLines({"alt", "text"});
    // A real edit on top of the set text, so that there is something to undo before the discard.
    InsertSnippet(&f.editor, "x");
    f.neu()->show();

    f.neu()->Button1->click(); // "Verwerfen"
    QVERIFY(!f.neu()->isVisible());
    QVERIFY(f.author()->isVisible());
    QCOMPARE(f.editor.scriptLines(), QStringList{});
    // Discarding also drops the undo history, so undo cannot bring the old text back.
    QVERIFY(!f.editor.isUndoAvailable());

    f.author()->Button1->click(); // "Ja"
    QVERIFY(!f.author()->isVisible());
    QVERIFY(f.kind()->isVisible());
    f.kind()->Button2->click(); // "Local"
    QVERIFY(!f.kind()->isVisible());

    const QStringList expected{"import es",
                               "",
                               "info = es.AddonInfo()",
                               "info.name = \"Addon Name\"",
                               "info.version = \"Deine Version\"",
                               "info.author = \"Author Name\"",
                               "info.url = \"http://www.dein-addon.example.com/\"",
                               "info.basename = \"Base Name\"",
                               "info.description = \"Beschreibung\""};
    QCOMPARE(f.editor.scriptLines(), expected);
    QCOMPARE(caretLineColumn(f.editor), qMakePair(8, int(expected.last().size())));
    QVERIFY(f.editor.isScriptModified()); // dropping a modified text does not clean it
}

void TestEditorWindows::globalAuthorInfoAndNo()
{
    Fixture f;
    f.author()->show();
    f.author()->Button2->click(); // "Nein"
    QVERIFY(!f.author()->isVisible());
    QVERIFY(!f.kind()->isVisible());
    QCOMPARE(f.editor.scriptLines(), QStringList{});

    // Opened directly, because "Nein" ended the chain without showing this window.
    f.kind()->show();
    f.kind()->Button1->click(); // "Global"
    const QStringList lines = f.editor.scriptLines();
    // The global variant is the nine local lines plus two calls that need info to be filled in
    // already, hence their place at the end.
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines.mid(9), (QStringList{"es.set(info.basename, info.version)", "es.makepublic(info.basename)"}));
    QCOMPARE(lines.mid(0, 9),
             (QStringList{"import es", "", "info = es.AddonInfo()", "info.name = \"Addon Name\"",
                          "info.version = \"Deine Version\"", "info.author = \"Author Name\"",
                          "info.url = \"http://www.dein-addon.example.com/\"", "info.basename = \"Base Name\"",
                          "info.description = \"Beschreibung\""}));
}

// Enter takes each window's default answer, Escape closes without one.
void TestEditorWindows::enterAndEscape()
{
    // Declared ahead of the fixture, so it outlives the windows that prompt through it.
    ScriptedPrompts prompts;
    Fixture f;
    f.author()->show();
    QTest::keyClick(f.author(), Qt::Key_Return); // "Ja"
    QVERIFY(!f.author()->isVisible());
    QVERIFY(f.kind()->isVisible());
    QTest::keyClick(f.kind(), Qt::Key_Escape);
    QVERIFY(!f.kind()->isVisible());
    QCOMPARE(f.editor.scriptLines(), QStringList{}); // nothing inserted
    f.kind()->show();
    QTest::keyClick(f.kind(), Qt::Key_Return); // "Local"
    // Nine lines identify "Local"; "Global" would have given eleven.
    QCOMPARE(f.editor.scriptLines().size(), 9);

    f.neu()->show();
    QTest::keyClick(f.neu(), Qt::Key_Return); // "Speichern", never "Verwerfen"
    // No path is queued, so the save dialog counts as cancelled. One recorded dialog shows that
    // Enter reached "Speichern", and the window stays open for the Escape that follows.
    QCOMPARE(prompts.texts("save").size(), 1);
    QCOMPARE(f.editor.scriptLines().size(), 9);
    QTest::keyClick(f.neu(), Qt::Key_Escape);
    QVERIFY(!f.neu()->isVisible());

    TForm531 *w = f.autosave();
    w->show();
    w->Edit1->setText(m_tmp->path());
    // The key goes to the field, not the window, since that is where the focus is after typing a
    // path.
    QTest::keyClick(w->Edit1, Qt::Key_Return); // the activation
    QCOMPARE(prompts.texts("information"), QStringList{"Autosave Erfolgreich eingestellt."});
    QTest::keyClick(w->Edit1, Qt::Key_Escape);
    QVERIFY(!w->isVisible());
}

void TestEditorWindows::saveInNewWindow()
{
    ScriptedPrompts prompts;
    Fixture f;
    // A lone carriage return counts as a line break, so this gives two lines.
    InsertSnippet(&f.editor, "mein\rscript");
    f.neu()->show();

    prompts.paths << QString(); // dialog cancelled: nothing happens
    f.neu()->Button2->click();
    QVERIFY(f.neu()->isVisible());
    QCOMPARE(f.editor.scriptLines(), (QStringList{"mein", "script"}));
    QCOMPARE(prompts.lastFilters, QStringList{"Python (*.py)"});
    QVERIFY(!prompts.lastConfirmOverwrite); // replaces an existing file without asking

    // A plain file used as a parent folder makes the write fail without relying on access rights.
    QFile plain(path("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    prompts.paths << path("plain/neu"); // write fails: text and window stay
    // Called directly instead of clicked, because Qt does not support exceptions passing through
    // its signal delivery.
    QVERIFY_THROWS_EXCEPTION(Failure, f.neu()->Button2Click());
    QVERIFY(f.neu()->isVisible());
    QCOMPARE(f.editor.scriptLines(), (QStringList{"mein", "script"}));

    prompts.paths << path("neu");
    f.neu()->Button2->click();
    // The suffix is added to the chosen name, lines are joined with CR LF, and no line end follows
    // the last one.
    QCOMPARE(testfiles::readFile(path("neu.py")), QByteArray("mein\r\nscript"));
    QCOMPARE(f.editor.scriptLines(), QStringList{});
    QVERIFY(!f.neu()->isVisible());
    QVERIFY(f.author()->isVisible());
    QVERIFY(f.editor.isScriptModified()); // only "Speichern unter..." clears it
}

void TestEditorWindows::autosaveFileName_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    // Every part of the stamp is padded, so 5 becomes 05 and 9 becomes 09, and names sort by time.
    QTest::newRow("folder") << "Skripte" << "Skripte/2009-05-01_14-03-09.py";
    QTest::newRow("ends with separator") << "/home/u/Skripte/" << "/home/u/Skripte/2009-05-01_14-03-09.py";
    // No separator may be put in front here, or the name would point at the root folder.
    QTest::newRow("empty: current folder") << "" << "2009-05-01_14-03-09.py";
    // The function treats the field's initial text like any other folder name; refusing it is left
    // to the activation.
    QTest::newRow("untouched field") << "Speicherpfad wählen" << "Speicherpfad wählen/2009-05-01_14-03-09.py";
}

void TestEditorWindows::autosaveFileName()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    const QDateTime time(QDate(2009, 5, 1), QTime(14, 3, 9));
    QCOMPARE(TForm531::autosaveFileName(folder, time), name);
}

void TestEditorWindows::activationLastCheckedWins()
{
    ScriptedPrompts prompts;
    Fixture f;
    TForm531 *w = f.autosave();
    QVERIFY(!w->Button2->isEnabled());
    w->Edit1->setText(m_tmp->path());

    // Nothing checked while off: the message and "Oke" all the same, no timer.
    w->BitBtn1->click();
    QVERIFY(!w->Timer1->isActive());
    QVERIFY(w->Button2->isEnabled());
    QCOMPARE(prompts.texts("information"), QStringList{"Autosave Erfolgreich eingestellt."});

    w->CheckBoxes[0]->setChecked(true); // 2 Minuten
    w->CheckBoxes[4]->setChecked(true); // 10 Minuten
    w->BitBtn1->click();
    QVERIFY(w->Timer1->isActive());
    // 10 minutes * 60 * 1000 ms; the 2 minutes checked as well are ignored.
    QCOMPARE(w->Timer1->interval(), 600000);

    // Nothing checked while on: the running interval stays.
    for (QCheckBox *box : w->CheckBoxes)
        box->setChecked(false);
    w->BitBtn1->click();
    QVERIFY(w->Timer1->isActive());
    QCOMPARE(w->Timer1->interval(), 600000);

    // Box 5 is checked before box 1 and still wins with 20 minutes, 1200000 ms: "last" means the
    // position in CheckBoxes, not the order of the clicks.
    w->CheckBoxes[5]->setChecked(true);
    w->CheckBoxes[1]->setChecked(true);
    w->BitBtn1->click();
    QCOMPARE(w->Timer1->interval(), 1200000);

    w->show();
    w->Button2->click(); // "Oke": the timer keeps running
    QVERIFY(!w->isVisible());
    QVERIFY(w->Timer1->isActive());
}

// A folder autosave cannot write into is refused when the user confirms,
// with the reason; nothing changes, and a running autosave keeps its folder.
void TestEditorWindows::activationRefusesUnusableFolder_data()
{
    QTest::addColumn<QString>("folder"); // relative to the temporary folder
    QTest::addColumn<QString>("reason");
    // The empty folder is a marker: the test replaces it with the text the field holds at
    // start-up.
    QTest::newRow("untouched field") << "" << "kein Speicherpfad gewählt";
    QTest::newRow("missing folder") << "fehlt" << "gibt es nicht";
    QTest::newRow("a file") << "datei.txt" << "ist kein Ordner";
}

void TestEditorWindows::activationRefusesUnusableFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, reason);
    ScriptedPrompts prompts;
    Fixture f;
    TForm531 *w = f.autosave();
    testfiles::writeFile(path("datei.txt"), "x");
    // Has to be read before the first setText, while the field still shows its initial text.
    const QString bad = folder.isEmpty() ? w->Edit1->text() : path(folder);

    // Off: refused, the field keeps what the user typed so it can be mended.
    w->Edit1->setText(bad);
    w->CheckBoxes[0]->setChecked(true);
    w->BitBtn1->click();
    QVERIFY(!w->Timer1->isActive());
    QVERIFY(!w->Button2->isEnabled());
    QVERIFY(prompts.texts("information").isEmpty());
    QCOMPARE(prompts.texts("error").size(), 1);
    QVERIFY2(prompts.texts("error").first().contains(reason), qPrintable(prompts.texts("error").first()));
    QCOMPARE(w->Edit1->text(), bad);

    // On: the running setting stays, folder included, so no tick fails.
    w->Edit1->setText(m_tmp->path());
    // Box 0 is still checked from the refused attempt, so this starts autosave with 2 minutes.
    w->BitBtn1->click();
    QCOMPARE(prompts.texts("information"), QStringList{"Autosave Erfolgreich eingestellt."});
    w->Edit1->setText(bad);
    w->CheckBoxes[5]->setChecked(true);
    w->BitBtn1->click();
    QCOMPARE(prompts.texts("error").size(), 2);
    QCOMPARE(prompts.texts("information").size(), 1);
    // Still the 2 minutes of box 0, not the 20 of box 5. The field is set back to the running
    // folder, whereas a refusal with autosave off leaves the typed text.
    QCOMPARE(w->Timer1->interval(), 120000);
    QCOMPARE(w->Edit1->text(), m_tmp->path());
    // A tick by hand shows that the old folder is really the one in use: the error count stays at
    // 2.
    w->Timer1Timer();
    QCOMPARE(prompts.texts("error").size(), 2);
}

void TestEditorWindows::tickWritesStampedFileAndSchliessenStops()
{
    ScriptedPrompts prompts;
    Fixture f;
    TForm531 *w = f.autosave();
    QDateTime now(QDate(2009, 5, 1), QTime(14, 3, 9));
    // The clock reads now by reference, so each addSecs below moves the window's time and gives
    // the next tick a new file name.
    w->setClock([&now] { return now; });
    QVERIFY(QDir(m_tmp->path()).mkpath("Skripte"));
    w->Edit1->setText(path("Skripte"));
    f.editor.setScriptLines({"print 1", "print 2"});

    w->Timer1Timer();
    QCOMPARE(testfiles::readFile(path("Skripte/2009-05-01_14-03-09.py")), QByteArray("print 1\r\nprint 2"));
    QVERIFY(!f.editor.isScriptModified());

    // Before any script was opened or saved, an empty path writes into the
    // folder the program started in; so does an empty script.
    w->Edit1->clear();
    f.editor.clearScriptLines();
    now = now.addSecs(120);
    w->Timer1Timer();
    const QString started = QDir::current().filePath(QStringLiteral("2009-05-01_14-05-09.py"));
    QCOMPARE(testfiles::readFile(started), QByteArray());
    // This file lies outside the temporary folder, so cleanup would not remove it.
    QFile::remove(started);
    QVERIFY(prompts.texts("error").isEmpty());

    // Once a script was saved, an empty or relative path means its folder,
    // and the folder picker starts there.
    prompts.paths << path("Skripte/mein");
    QVERIFY(f.files.saveAs());
    now = now.addSecs(120);
    w->Timer1Timer();
    QVERIFY(QFile::exists(path("Skripte/2009-05-01_14-07-09.py")));
    QVERIFY(QDir(path("Skripte")).mkpath("alt"));
    w->Edit1->setText(QStringLiteral("alt"));
    now = now.addSecs(120);
    w->Timer1Timer();
    QVERIFY(QFile::exists(path("Skripte/alt/2009-05-01_14-09-09.py")));
    // With no path queued the picker is cancelled; only the folder it opened in matters here.
    w->Button1Click();
    QCOMPARE(prompts.lastDirectory, f.files.lastFolder());
    w->Edit1->clear();

    w->CheckBoxes[0]->setChecked(true);
    w->BitBtn1->click();
    w->show();
    // Unlike "Oke", which closes the window and leaves the timer running, this button turns
    // autosave off.
    w->Button3->click(); // "Schließen"
    QVERIFY(!w->Timer1->isActive());
    QVERIFY(!w->Button2->isEnabled());
    QVERIFY(!w->isVisible());
}

void TestEditorWindows::ticksRunInsideModalBox()
{
    ScriptedPrompts prompts;
    Fixture f;
    TForm531 *w = f.autosave();
    int second = 0;
    // Each reading moves the clock on by one second, so no two ticks share a file name and second
    // counts the readings.
    w->setClock([&second] { return QDateTime(QDate(2009, 5, 1), QTime(14, 0, 0)).addSecs(second++); });
    w->Edit1->setText(m_tmp->path());
    f.editor.setScriptLines({"x"});
    // Started directly, since the check boxes offer only minutes.
    w->Timer1->start(10);

    QDialog box;
    box.setModal(true);
    QTimer::singleShot(300, &box, &QDialog::accept);
    box.exec();
    w->Timer1->stop();
    // About thirty ticks would fit into 300 ms; asking for three leaves room for a slow machine.
    QVERIFY2(second >= 3, qPrintable(QString::number(second)));
    // One file for each clock reading: no tick was lost or overwrote another's file.
    QCOMPARE(QDir(m_tmp->path()).entryList(QDir::Files).size(), second);
}

void TestEditorWindows::oneErrorBoxAtATime()
{
    BoxWithTick prompts;
    Fixture f;
    TForm531 *w = f.autosave(); // the path field still says "Speicherpfad wählen"
    int ticksDuringBox = 0;
    prompts.duringBox = [&] {
        // The limit stops endless recursion if inner failures opened boxes too; the count would
        // then exceed 1 and fail the test.
        if (ticksDuringBox++ < 2)
            w->Timer1Timer();
    };
    w->Timer1Timer();
    QCOMPARE(ticksDuringBox, 1); // the inner tick failed too, but silently
    QCOMPARE(prompts.texts("error").size(), 1);
    QVERIFY(prompts.texts("error").first().contains("konnte nicht gespeichert werden"));

    // The hook runs once more here, raising its counter to 2, and its inner tick again stays
    // silent, so only one box is added.
    w->Timer1Timer(); // box closed: the next failure is reported again
    QCOMPARE(prompts.texts("error").size(), 2);

    // Characters Windows-1252 lacks are reported like a failed write.
    prompts.duringBox = {};
    w->Edit1->setText(m_tmp->path());
    f.editor.setScriptLines({QString::fromUtf8("\u0142")});
    w->Timer1Timer();
    QCOMPARE(prompts.texts("error").size(), 3);
    QVERIFY(prompts.texts("error").last().contains("Windows-1252"));
    // The text is refused without leaving an empty or partial file behind.
    QVERIFY(QDir(m_tmp->path()).entryList(QDir::Files).isEmpty());
}

void TestEditorWindows::folderPickerCancelEmptiesField()
{
    ScriptedPrompts prompts;
    Fixture f;
    TForm531 *w = f.autosave();
    // The folder need not exist: the picker only fills the field, and checking waits for the
    // activation.
    prompts.paths << path("Skripte");
    w->Button1->click();
    QCOMPARE(w->Edit1->text(), path("Skripte"));
    // The single queued path is used up, which counts as cancelling. The earlier choice is
    // dropped, not kept.
    w->Button1->click(); // cancelled
    QCOMPARE(w->Edit1->text(), QString());
    QCOMPARE(prompts.texts("folder"), (QStringList{"Select a directory", "Select a directory"}));
}

// Supplies main with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestEditorWindows)
#include "tst_editorwindows.moc"
