#include "ScriptedPrompts.h"
#include "app/SplashScreen.h"
#include "app/Startup.h"
#include "app/TForm1.h"
#include "core/Application.h"
#include "core/MenuCommand.h"
#include "core/WindowRegistry.h"
#include "editor/InsertSnippet.h"
#include "editor/ScriptEditor.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

QStringList captions(const QList<QAction *> &actions)
{
    QStringList out;
    for (const QAction *a : actions)
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

QMenu *submenu(QMenu *menu, const QString &caption)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == caption)
            return a->menu();
    }
    return nullptr;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void menuBarReadsInOrder();
    void nonCatalogueItems();
    void onlySearchBarAndEditorVisibleAtStart();
    void contextMenuItemsAndShortcuts();
    void contextMenuEnabling_data();
    void contextMenuEnabling();
    void trayMenu();
    void tutorialMarksToggleOnEveryChoice();
    void oneContactWindowFromMenuAndTray();
    void everyCloseRequestAsksFirst();
    void printUsesTheChosenPrinter();
    void trayRoundTripKeepsTheScript();
    void startupPaintsSplashFirstAndRemovesItBeforeShowing();
    void closingMainWindowEndsProgramWithOtherWindowsOpen();
};

void TestMainWindow::menuBarReadsInOrder()
{
    TForm1 form;
    QCOMPARE(captions(form.menuBar()->actions()),
             (QStringList{"Datei", "Imports", "Events", "Event Variablen", "Befehle", "Tutorials",
                          "Addons", "Sonstiges", "Kontakt", "?"}));
    QCOMPARE(form.windowTitle(), QStringLiteral("Veltrano"));
    QVERIFY(form.windowState() & Qt::WindowMaximized);
}

void TestMainWindow::nonCatalogueItems()
{
    TForm1 form;
    QCOMPARE(captions(form.menus.datei->actions()),
             (QStringList{"Neu", "Öffnen", "Speichern unter...", "-", "Beenden"}));
    QCOMPARE(captions(form.menus.tutorials->actions()),
             (QStringList{"Python Teil 1", "Python Teil 2", "Python - Eventscript Teil 3", "Popup",
                          "Variablen in Befehlen und Methoden", "IF Abfragen", "Regel Popup"}));
    QCOMPARE(captions(form.menus.addons->actions()).first(), QStringLiteral("Readme"));
    QCOMPARE(captions(form.menus.sonstiges->actions()),
             (QStringList{"Fehlercodes", "Suche", "Musik", "Kiln-Board", "Autosave", "ToDo"}));
    QCOMPARE(captions(form.menus.fehlercodes->actions()),
             (QStringList{"IndentationError", "SyntaxError 1", "SyntaxError 2", "SyntaxError 3",
                          "NameError", "TypeError 1", "TypeError 2", "TypeError 3", "IOError"}));
    QMenu *suche = submenu(form.menus.sonstiges, "Suche");
    QCOMPARE(captions(suche->actions()), (QStringList{"Text Suche", "Windows Suche"}));
    QCOMPARE(form.menus.textSuche->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(captions(submenu(form.menus.sonstiges, "Musik")->actions()),
             (QStringList{"Musik Player", "Online Radio"}));
    QCOMPARE(captions(submenu(form.menus.sonstiges, "Kiln-Board")->actions()),
             (QStringList{"Script Veröffentlichen", "Downloads anschauen"}));
    QVERIFY(!form.menus.kontakt->menu()); // the top-level item itself is the command
    QCOMPARE(captions(form.menus.hilfeMenu->actions()),
             (QStringList{"Info", "Mitwirkende", "-", "Hilfe", "Update"}));
    QCOMPARE(captions(form.menus.update->actions()),
             (QStringList{"Auf neue Version Prüfen", "Update Herunterladen"}));
    QVERIFY(form.menus.aufNeueVersionPruefen->isEnabled());
    QVERIFY(!form.menus.updateHerunterladen->isEnabled());

    // Ctrl+S is the find command, never a save.
    int finds = 0, saves = 0;
    form.setFindCommand([&] { ++finds; });
    form.setSaveAsCommand([&] { ++saves; });
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.SynEdit1->setFocus();
    QTest::keyClick(form.SynEdit1, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(finds, 1);
    QCOMPARE(saves, 0);
    QVERIFY(!form.SynEdit1->isScriptModified());
    QTest::keyClick(form.SynEdit1, Qt::Key_F, Qt::ControlModifier);
    form.edtCommandSearchValue->setFocus();
    QTest::keyClick(form.edtCommandSearchValue, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(finds, 3);
    form.menus.speichernUnter->trigger();
    form.context.saveAs->trigger();
    form.tray.saveAs->trigger();
    QCOMPARE(saves, 3);
}

void TestMainWindow::onlySearchBarAndEditorVisibleAtStart()
{
    TForm1 form;
    form.show();
    QVERIFY(form.pnlCommandSearchControls->isVisible());
    QCOMPARE(form.pnlCommandSearchControls->height(), 41);
    QCOMPARE(form.edtCommandSearchValue->width(), 344);
    QCOMPARE(form.btnCommandSearchStart->text(), QStringLiteral("Suche Starten"));
    QCOMPARE(form.btnCommandSearchClose->text(), QStringLiteral("Schließen"));
    QVERIFY(form.SynEdit1->isVisible());
    QVERIFY(!form.lstCommandSearchResults->isVisible());
    QVERIFY(form.lstCommandSearchResults->isHeaderHidden());
    QCOMPARE(form.lstCommandSearchResults->height(), 85);
    // The editor sits directly under the bar.
    QCOMPARE(form.SynEdit1->mapTo(&form, QPoint(0, 0)).y(),
             form.pnlCommandSearchControls->mapTo(&form, QPoint(0, 41)).y());
}

void TestMainWindow::contextMenuItemsAndShortcuts()
{
    TForm1 form;
    QCOMPARE(captions(form.PopupMenu1->actions()),
             (QStringList{"Rückgängig", "-", "Ausschneiden", "Kopieren", "Einfügen", "Löschen",
                          "Alles Auswählen", "-", "Speichern unter...", "Drucken", "&Find..."}));
    QCOMPARE(form.context.undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(form.context.cut->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    QCOMPARE(form.context.copy->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    QCOMPARE(form.context.paste->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
    QCOMPARE(form.context.del->shortcut(), QKeySequence(Qt::Key_Delete));
    QCOMPARE(form.context.selectAll->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    QCOMPARE(form.context.find->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));

    // The items act on the editor.
    form.SynEdit1->setScriptLines({"abc"});
    form.context.selectAll->trigger();
    form.context.cut->trigger();
    QCOMPARE(form.SynEdit1->scriptLines(), QStringList{});
    form.context.paste->trigger();
    QCOMPARE(form.SynEdit1->scriptLines(), QStringList{"abc"});
    form.context.undo->trigger();
    QCOMPARE(form.SynEdit1->scriptLines(), QStringList{});
}

void TestMainWindow::contextMenuEnabling_data()
{
    QTest::addColumn<bool>("focus");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<bool>("clipboard");
    QTest::addColumn<bool>("undo");
    // Expected: undo, cut, copy, paste, delete, select all (the rest always on).
    QTest::addColumn<QList<bool>>("enabled");

    QTest::newRow("no focus") << false << true << true << true
                              << QList<bool>{false, false, false, false, false, false};
    QTest::newRow("focus only") << true << false << false << false
                                << QList<bool>{false, false, false, false, false, true};
    QTest::newRow("focus, selection") << true << true << false << false
                                      << QList<bool>{false, true, true, false, true, true};
    QTest::newRow("focus, clipboard, undo") << true << false << true << true
                                            << QList<bool>{true, false, false, true, false, true};
}

void TestMainWindow::contextMenuEnabling()
{
    QFETCH(bool, focus);
    QFETCH(bool, selection);
    QFETCH(bool, clipboard);
    QFETCH(bool, undo);
    QFETCH(QList<bool>, enabled);

    TForm1 form;
    QApplication::clipboard()->setText(clipboard ? QStringLiteral("x") : QString());
    if (undo)
        InsertSnippet(form.SynEdit1, "word");
    else
        form.SynEdit1->setScriptLines({"word"});
    if (selection)
        form.SynEdit1->selectAll(true);
    form.updateContextMenu(focus);
    const QList<bool> actual{form.context.undo->isEnabled(),  form.context.cut->isEnabled(),
                             form.context.copy->isEnabled(),  form.context.paste->isEnabled(),
                             form.context.del->isEnabled(),   form.context.selectAll->isEnabled()};
    QCOMPARE(actual, enabled);
    QVERIFY(form.context.saveAs->isEnabled());
    QVERIFY(form.context.print->isEnabled());
    QVERIFY(form.context.find->isEnabled());
}

void TestMainWindow::trayMenu()
{
    TForm1 form;
    QCOMPARE(captions(form.TrayMenu->actions()),
             (QStringList{"Speichern unter...", "-", "Autosave", "Kontakt", "Musik Player", "ToDo", "-",
                          "Über...", "Beenden"}));
    QVERIFY(form.TrayIcon1->isVisible());
}

void TestMainWindow::tutorialMarksToggleOnEveryChoice()
{
    TForm1 form;
    QAction *first = form.menus.tutorialEntries.at(0);
    QAction *third = form.menus.tutorialEntries.at(2);
    for (QAction *a : std::as_const(form.menus.tutorialEntries)) {
        QVERIFY(a->isCheckable());
        QVERIFY(!a->isChecked());
    }
    first->trigger(); // a menu click
    QVERIFY(first->isChecked());
    menucommand::handler(first)(); // the search runs the handler directly
    QVERIFY(!first->isChecked());
    first->trigger();
    QVERIFY(first->isChecked());
    QVERIFY(!third->isChecked()); // each entry has its own mark
}

void TestMainWindow::oneContactWindowFromMenuAndTray()
{
    WindowRegistry registry;
    WindowRegistry::setInstance(&registry);
    int made = 0;
    registry.add(35, [&made] {
        ++made;
        return new QDialog;
    });
    registry.createAll();
    TForm1 form;
    form.tray.kontakt->trigger(); // not modal
    QWidget *contact = registry.window(35);
    QVERIFY(contact->isVisible());
    QVERIFY(!contact->isModal());
    // The menu bar's modal opening meets the open window: brought to the
    // front, no second window, no modal loop.
    form.menus.kontakt->trigger();
    QVERIFY(contact->isVisible());
    QCOMPARE(made, 1);
    contact->hide();

    // From the menu bar alone it is modal until closed.
    bool modalWhileOpen = false;
    QTimer::singleShot(0, contact, [&] {
        modalWhileOpen = contact->isModal() && QApplication::activeModalWidget() == contact;
        contact->hide();
    });
    form.menus.kontakt->trigger();
    QVERIFY(modalWhileOpen);
    WindowRegistry::setInstance(nullptr);
}

void TestMainWindow::everyCloseRequestAsksFirst()
{
    TForm1 form;
    int asked = 0;
    form.setCloseQuery([&] {
        ++asked;
        return false; // the user cancels
    });
    form.show();
    QSignalSpy accepted(&form, &TForm1::closeAccepted);
    form.menus.beenden->trigger();
    form.tray.beenden->trigger();
    form.close(); // the title bar's close button
    QCOMPARE(asked, 3);
    QCOMPARE(accepted.count(), 0);
    QVERIFY(form.isVisible());

    form.setCloseQuery([&] {
        ++asked;
        return true;
    });
    form.menus.beenden->trigger();
    QCOMPARE(accepted.count(), 1);
    QVERIFY(!form.isVisible());
}

void TestMainWindow::printUsesTheChosenPrinter()
{
    ScriptedPrompts prompts;
    TForm1 form;
    form.SynEdit1->setScriptLines({"import es", "def load():", "\tes.msg('Hallo')"});
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("script.pdf"));

    prompts.printAnswers.enqueue(false); // cancelled: nothing printed
    form.context.print->trigger();
    QCOMPARE(prompts.texts(QStringLiteral("print")).size(), 1);

    // The seam hands back the printer as the dialog would leave it.
    struct ToFile : ScriptedPrompts {
        QString path;
        bool printSetup(QPrinter &printer) override
        {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        }
    } toFile;
    toFile.path = pdf;
    form.context.print->trigger();
    QVERIFY(QFileInfo(pdf).size() > 0);
    QVERIFY(toFile.texts(QStringLiteral("error")).isEmpty());
}

void TestMainWindow::trayRoundTripKeepsTheScript()
{
    TForm1 form;
    form.show();
    QWidget other;
    other.show();
    InsertSnippet(form.SynEdit1, "import es\r");
    form.hideToTray();
    QVERIFY(!form.isVisible());
    QVERIFY(!other.isVisible());
    form.restoreFromTray();
    QVERIFY(form.isVisible());
    QVERIFY(other.isVisible());
    QCOMPARE(form.SynEdit1->scriptLines(), (QStringList{"import es", ""}));
    QVERIFY(form.SynEdit1->isScriptModified());

    // Without a notification area (as here) minimising is an ordinary minimise.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        form.showMinimized();
        QCoreApplication::processEvents();
        QVERIFY(!form.isInTray());
    }
}

void TestMainWindow::startupPaintsSplashFirstAndRemovesItBeforeShowing()
{
    Program program;
    bool splashShownAndPainted = false;
    bool splashGoneBeforeShow = false;
    auto findSplash = [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *s = qobject_cast<TSplashScreen *>(w))
                return s;
        }
        return static_cast<TSplashScreen *>(nullptr);
    };
    program.afterMainWindowCreated = [&] {
        TSplashScreen *s = findSplash();
        splashShownAndPainted = s && s->isVisible() && s->wasPainted() && s->size() == QSize(503, 421);
    };
    program.beforeMainWindowShown = [&] {
        splashGoneBeforeShow = !findSplash() && !program.mainWindow()->isVisible();
    };
    program.start();
    QVERIFY(splashShownAndPainted);
    QVERIFY(splashGoneBeforeShow);
    QVERIFY(program.mainWindow()->isVisible());
    QCOMPARE(WindowRegistry::instance(), &program.registry());

    // Every window of the program exists once, created in start-up order.
    const QList<int> &created = program.registry().created();
    const QList<int> &order = WindowRegistry::startupOrder();
    QVERIFY(created.size() > 450);
    QCOMPARE(QSet<int>(created.cbegin(), created.cend()).size(), created.size());
    for (qsizetype i = 1; i < created.size(); ++i)
        QVERIFY(order.indexOf(created[i - 1]) < order.indexOf(created[i]));
    for (const int n : {514, 2, 11, 9, 12, 138, 267, 269, 273, 529, 531})
        QVERIFY2(program.registry().window(n), qPrintable(QString::number(n)));
    QCOMPARE(created.first(), 514);
    for (const int n : created)
        QVERIFY(!program.registry().window(n)->isVisible());
}

void TestMainWindow::closingMainWindowEndsProgramWithOtherWindowsOpen()
{
    QApplication::setQuitOnLastWindowClosed(false);
    TForm1 form;
    form.show();
    QDialog other;
    other.show();
    QTimer::singleShot(0, &form, [&] { form.close(); });
    QTimer failsafe;
    failsafe.setSingleShot(true);
    bool timedOut = false;
    connect(&failsafe, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    failsafe.start(5000);
    QCoreApplication::exec();
    QVERIFY(!timedOut);
    QVERIFY(other.isVisible());
}

int main(int argc, char **argv)
{
    VeltranoApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
