/*
 * Drives the menu search against the started program, first through a bare search object on the
 * real menu bar, then through the search field, buttons and result list as a user would. A search
 * fills the results, the list shows their paths, and a double click runs the handler behind the
 * selected row. Scripted prompts record the messages, so a test can compare their texts and
 * number. Some tests share one program and must leave its menu and editor as they found them;
 * those built on Window start their own.
 */
#include "ScriptedPrompts.h"
#include "app/Startup.h"
#include "app/TForm1.h"
#include "core/Application.h"
#include "core/Failure.h"
#include "core/MenuCommand.h"
#include "editor/ScriptEditor.h"
#include "search/CommandSearchPanel.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

namespace {

// The main window as start-up builds it, with its search panel.
struct Window {
    Program program;
    // Members are initialised in the order they are declared: the comma expression starts the
    // program before asking for its main window, and the panel and list below are then taken from
    // that window. Reordering these lines would read a form that is not there yet.
    TForm1 &form = *(program.start(), program.mainWindow());
    CommandSearchPanel &panel = *form.findChild<CommandSearchPanel *>();
    QTreeWidget *list = form.lstCommandSearchResults;

    // Clicks and positions depend on a window that is really on screen, so construction waits for
    // it.
    Window() { QVERIFY(QTest::qWaitForWindowExposed(&form)); }

    // Goes through the field and the button, so the panel's own click handling is under test and
    // not just the search object.
    void searchFor(const QString &text)
    {
        form.edtCommandSearchValue->setText(text);
        QTest::mouseClick(form.btnCommandSearchStart, Qt::LeftButton);
    }

    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0);
        return out;
    }

    // What the platform delivers for a double click: press, release, double
    // click, release (QTest's double click alone skips the first two).
    void doubleClickAt(const QPoint &pos)
    {
        // Item views take mouse events on their viewport, and visualItemRect() gives its rectangle
        // in the same coordinates.
        QWidget *viewport = list->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, pos);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, pos);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, pos);
    }
    void doubleClickRow(int row)
    {
        doubleClickAt(list->visualItemRect(list->topLevelItem(row)).center());
    }
};

const QStringList kSucheRows{"Sonstiges > Suche > Text Suche", "Sonstiges > Suche > Windows Suche"};

QStringList paths(const TMainMenuSearchResults &results)
{
    QStringList out;
    for (int i = 0; i < results.count(); ++i)
        out << results[i]->Path;
    return out;
}

// Every item below `menu` with a handler, in menu order.
void leaves(const QMenu *menu, QList<QAction *> &out)
{
    // Depth first, appending to `out` without clearing it. Separators and items without a handler
    // fall through both branches.
    for (QAction *a : menu->actions()) {
        if (a->menu())
            leaves(a->menu(), out);
        else if (menucommand::handler(a))
            out << a;
    }
}

} // namespace

class TestSearchPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    // Over the complete menu bar of the started program.
    void searchesTheWholeMenuBar();
    void esMsgFindsItsTwoItems();
    void importsFindsEveryImportInMenuOrder();

    // The search bar.
    void emptyFieldReportsAndKeepsTheList();
    void noHitReportsAndHidesTheList();
    void closeHidesAndEditorMovesWithTheList();
    void doubleClickRunsTheSelectedRow();
    void insertingRowGivesTheFocusBackToTheEditor();
    void failingItemIsReportedLikeFromTheMenu();
    void enterInTheFieldStartsNothing();
    void columnFollowsTheListWidth();

private:
    // One program for the tests that do not build a Window; the search object points at its menu
    // bar from initTestCase() on.
    std::unique_ptr<Program> m_program;
    TMainMenuSearch m_search;
};

void TestSearchPanel::initTestCase()
{
    m_program = std::make_unique<Program>();
    m_program->start();
    m_search.MainMenu = m_program->mainWindow()->menuBar();
}

void TestSearchPanel::cleanupTestCase()
{
    // Destroys the program while the application object in main() is still alive.
    m_program.reset();
}

void TestSearchPanel::searchesTheWholeMenuBar()
{
    m_search.Search(QStringLiteral("Suche"));
    QCOMPARE(paths(m_search.Results()), kSucheRows);

    // The top menus' mnemonics are the window's, not the captions': the
    // search matches and shows the captions as they read.
    m_search.Search(QStringLiteral("Datei"));
    QCOMPARE(paths(m_search.Results()), (QStringList{"Datei > Neu", "Datei > Öffnen", "Datei > Speichern unter...",
                                                      "Datei > Beenden"}));
    m_search.Search(QStringLiteral("Kontakt"));
    QCOMPARE(paths(m_search.Results()), QStringList{"Kontakt"});
    // The action's text carries the mnemonic mark although the path just compared does not.
    QCOMPARE(m_search.Results()[0]->MenuItem->text(), QStringLiteral("&Kontakt"));

    // The menu is called "Imports"; matching is case-sensitive, so the small "i" finds nothing and
    // the previous hit is gone.
    m_search.Search(QStringLiteral("imports"));
    QCOMPARE(m_search.Results().count(), 0);

    m_search.Search(QStringLiteral("-"));
    for (int i = 0; i < m_search.Results().count(); ++i) {
        const QAction *item = m_search.Results()[i]->MenuItem;
        QVERIFY2(!item->isSeparator() && !item->menu(), qPrintable(m_search.Results()[i]->Path));
    }

    // A disabled item of the real menu is found and runs.
    QAction *download = m_program->mainWindow()->item({"?", "Update", "Update Herunterladen"});
    QVERIFY(!download->isEnabled());
    // Kept so that the real handler can be put back at the end, because later tests use the same
    // program.
    const menucommand::Handler kept = menucommand::handler(download);
    int runs = 0;
    // Bound before the search, since a result holds the handler its item had at search time.
    menucommand::bind(download, [&runs] { ++runs; });
    m_search.Search(QStringLiteral("Update Herunterladen"));
    QCOMPARE(paths(m_search.Results()), QStringList{"? > Update > Update Herunterladen"});
    // Called directly because trigger() does nothing on a disabled action.
    m_search.Results()[0]->ClickHandler();
    QCOMPARE(runs, 1);
    menucommand::bind(download, kept);
}

void TestSearchPanel::esMsgFindsItsTwoItems()
{
    TForm1 *form = m_program->mainWindow();
    m_search.Search(QStringLiteral("es.msg"));
    QCOMPARE(paths(m_search.Results()), (QStringList{"Befehle > ESP Befehle Teil 3 > es.msg > Beschreibung",
                                                      "Befehle > ESP Befehle Teil 3 > es.msg > Befehl adden"}));

    // Running the found add item does exactly what choosing it does.
    ScriptEditor *editor = form->SynEdit1;
    // Both runs start from an empty editor, otherwise the second text would contain the first and
    // the comparison would fail.
    editor->clear();
    m_search.Results()[1]->ClickHandler();
    const QString viaSearch = editor->text();
    QVERIFY(!viaSearch.isEmpty());
    editor->clear();
    m_search.Results()[1]->MenuItem->trigger();
    QCOMPARE(editor->text(), viaSearch);
    editor->clear();
}

void TestSearchPanel::importsFindsEveryImportInMenuOrder()
{
    const QMenu *imports = m_program->mainWindow()->menu({"Imports"});

    m_search.Search(QStringLiteral("Imports"));
    const TMainMenuSearchResults &results = m_search.Results();
    QCOMPARE(results.count(), 74);
    QCOMPARE(paths(results).mid(0, 3), (QStringList{"Imports > import base64 > Beschreibung",
                                                    "Imports > import base64 > Import adden",
                                                    "Imports > import cfglib > Beschreibung"}));
    // Walks the menu independently of the search and compares actions by pointer, since captions
    // such as "Import adden" repeat and equal texts would not prove the order.
    QList<QAction *> inMenu;
    leaves(imports, inMenu);
    QCOMPARE(inMenu.size(), 74);
    for (int i = 0; i < results.count(); ++i)
        QCOMPARE(results[i]->MenuItem, inMenu[i]);
}

void TestSearchPanel::emptyFieldReportsAndKeepsTheList()
{
    // Declared before the window, so the recorder is in place during start-up and is destroyed
    // after the program.
    ScriptedPrompts prompts;
    Window w;
    w.searchFor(QStringLiteral("Suche"));
    QVERIFY(w.list->isVisible());
    QCOMPARE(w.rows(), kSucheRows);

    w.searchFor(QString());
    QCOMPARE(prompts.texts("error"), QStringList{"Es wurde kein Suchbefehl eingegeben!"});
    QVERIFY(w.list->isVisible());
    QCOMPARE(w.rows(), kSucheRows);
    QCOMPARE(w.panel.MainMenuSearch()->Results().count(), 2);
    // One call in total also shows that the successful search before it reported nothing.
    QCOMPARE(prompts.calls.size(), 1);
}

void TestSearchPanel::noHitReportsAndHidesTheList()
{
    ScriptedPrompts prompts;
    Window w;
    w.searchFor(QStringLiteral("Suche"));
    QVERIFY(w.list->isVisible());

    w.searchFor(QStringLiteral("imports"));
    QCOMPARE(prompts.texts("information"), QStringList{"Leider nichts gefunden..."});
    QCOMPARE(prompts.calls.size(), 1);
    QVERIFY(!w.list->isVisible());
    // The two rows of the first search are removed as well, not merely hidden.
    QCOMPARE(w.list->topLevelItemCount(), 0);
}

void TestSearchPanel::closeHidesAndEditorMovesWithTheList()
{
    ScriptedPrompts prompts;
    Window w;
    // Taken while the list is still hidden, as the reference for both moves.
    const int editorTop = w.form.SynEdit1->y();

    w.searchFor(QStringLiteral("Suche"));
    // The layout may settle only after events have run, hence the retrying compare. With the list
    // 85 high, an editor at y = 100 would move to 185 and return to 100 after closing.
    QTRY_COMPARE(w.form.SynEdit1->y(), editorTop + w.list->height());
    QCOMPARE(w.list->height(), 85);

    QTest::mouseClick(w.form.btnCommandSearchClose, Qt::LeftButton);
    QVERIFY(!w.list->isVisible());
    QTRY_COMPARE(w.form.SynEdit1->y(), editorTop);
    // The field and the results stay; only a new search fills the list again.
    QCOMPARE(w.form.edtCommandSearchValue->text(), QStringLiteral("Suche"));
    QCOMPARE(w.panel.MainMenuSearch()->Results().count(), 2);

    w.searchFor(QStringLiteral("Text Suche"));
    QVERIFY(w.list->isVisible());
    QCOMPARE(w.rows(), QStringList{"Sonstiges > Suche > Text Suche"});
    QVERIFY(prompts.calls.isEmpty());
}

void TestSearchPanel::doubleClickRunsTheSelectedRow()
{
    ScriptedPrompts prompts;
    Window w;
    int finds = 0, downloads = 0;
    // Both handlers are replaced before searching, so the results pick up the counters. Nothing is
    // restored, as this program belongs to the local Window.
    menucommand::bind(w.form.item({"Sonstiges", "Suche", "Text Suche"}), [&finds] { ++finds; });
    // "Update Herunterladen" is disabled at start; its handler runs all the same.
    menucommand::bind(w.form.item({"?", "Update", "Update Herunterladen"}), [&downloads] { ++downloads; });

    w.searchFor(QStringLiteral("Suche"));
    // Below the last row, nothing selected yet.
    w.doubleClickAt(QPoint(5, w.list->viewport()->height() - 3));
    QVERIFY(w.list->selectedItems().isEmpty());
    QCOMPARE(finds, 0);

    w.doubleClickRow(0);
    // The gesture contains two presses but must run the item once; the second gesture then brings
    // the count to 2.
    QCOMPARE(finds, 1);
    // The list stays with the row selected, ready for the next one.
    QVERIFY(w.list->isVisible());
    QCOMPARE(w.list->selectedItems(), QList<QTreeWidgetItem *>{w.list->topLevelItem(0)});
    w.doubleClickRow(0);
    QCOMPARE(finds, 2);

    w.searchFor(QStringLiteral("Update"));
    // The heading "Update" matches and yields its children, so row 1 is the disabled item.
    QCOMPARE(w.rows(), (QStringList{"? > Update > Auf neue Version Prüfen", "? > Update > Update Herunterladen"}));
    w.doubleClickRow(1);
    QCOMPARE(downloads, 1);
    QVERIFY(prompts.calls.isEmpty());
}

// After a double click that inserted a snippet, typing goes on in the script
// right after it.
void TestSearchPanel::insertingRowGivesTheFocusBackToTheEditor()
{
    TForm1 *form = m_program->mainWindow();
    ScriptEditor *editor = form->SynEdit1;
    form->show();
    form->activateWindow();
    // A widget has focus only in the active window, so the focus check further down needs this
    // wait.
    QVERIFY(QTest::qWaitForWindowActive(form));
    editor->clear();
    form->edtCommandSearchValue->setText(QStringLiteral("Import adden"));
    QTest::mouseClick(form->btnCommandSearchStart, Qt::LeftButton);
    QTreeWidget *list = form->lstCommandSearchResults;
    QVERIFY(list->topLevelItemCount() > 0);
    // The same press, release, double click, release sequence as in Window, written out because
    // this test uses the shared program.
    const QPoint row = list->visualItemRect(list->topLevelItem(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, row);
    QVERIFY(!editor->text().isEmpty());
    QVERIFY(editor->hasFocus());
    // Typed into whichever widget has the focus, not into the editor by name, so the text shows
    // where a user's typing would land.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    // The inserted text ends with a line break and the caret stands behind it, so "x" begins the
    // next line.
    QVERIFY2(editor->text().endsWith(QStringLiteral("\r\nx")), qPrintable(editor->text()));
    // Leaves the shared window with an empty editor and a closed list.
    editor->clear();
    list->hide();
}

void TestSearchPanel::failingItemIsReportedLikeFromTheMenu()
{
    ScriptedPrompts prompts;
    Window w;
    // The handler throws out of the double click; its message has to arrive as an error prompt,
    // with the list and its row left standing.
    menucommand::bind(w.form.item({"Sonstiges", "Suche", "Text Suche"}),
                      [] { throw Failure(QStringLiteral("Suche nicht möglich")); });
    w.searchFor(QStringLiteral("Text Suche"));
    w.doubleClickRow(0);
    QCOMPARE(prompts.texts("error"), QStringList{"Suche nicht möglich"});
    QVERIFY(w.list->isVisible());
    QCOMPARE(w.rows(), QStringList{"Sonstiges > Suche > Text Suche"});
}

void TestSearchPanel::enterInTheFieldStartsNothing()
{
    ScriptedPrompts prompts;
    Window w;
    // The two texts cover both outcomes of a search: "Suche" would fill the list and the empty one
    // would raise the error. Neither may happen, whether from the main Return key or the keypad's
    // Enter.
    for (const QString &text : {QStringLiteral("Suche"), QString()}) {
        w.form.edtCommandSearchValue->setText(text);
        w.form.edtCommandSearchValue->setFocus();
        QTest::keyClick(w.form.edtCommandSearchValue, Qt::Key_Return);
        QTest::keyClick(w.form.edtCommandSearchValue, Qt::Key_Enter);
    }
    QVERIFY(!w.list->isVisible());
    QCOMPARE(w.panel.MainMenuSearch()->Results().count(), 0);
    QVERIFY(prompts.calls.isEmpty());
}

void TestSearchPanel::columnFollowsTheListWidth()
{
    ScriptedPrompts prompts;
    Window w;
    // The sizes set below are meant for a window in its normal state, not a maximised one.
    w.form.showNormal();
    w.searchFor(QStringLiteral("Suche"));
    // Grows and then shrinks, so the column has to follow in both directions. At 500 the list is
    // 500 wide and its column 498.
    for (int width : {500, 900, 640}) {
        w.form.resize(width, 553);
        QTRY_COMPARE(w.list->width(), w.form.width());
        QTRY_COMPARE(w.list->columnWidth(0), w.list->width() - 2);
    }
}

// Written out instead of QTEST_MAIN, which would create a plain QApplication and not the program's
// own class. The application is declared first and so outlives the test object.
int main(int argc, char **argv)
{
    VeltranoApplication app(argc, argv);
    TestSearchPanel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_searchpanel.moc"
