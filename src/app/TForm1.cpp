#include "app/TForm1.h"

#include "app/Artwork.h"
#include "core/Failure.h"
#include "core/MenuCommand.h"
#include "core/Prompts.h"
#include "core/WindowRegistry.h"
#include "editor/ScriptEditor.h"
#include "search/CommandSearchPanel.h"
#include "textpages/TextPages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Window numbers of the windows the main window opens.
constexpr int kNotice = 9;
constexpr int kAbout = 11;
constexpr int kContact = 35;
constexpr int kMusicPlayer = 267;
constexpr int kTodo = 273;
constexpr int kHelp = 529;
constexpr int kAutosave = 531;
constexpr int kBoardDownloads = 535;
constexpr int kBoardPublish = 536;

QAction *addItem(QMenu *menu, const char *caption, menucommand::Handler handler = {})
{
    return menucommand::add(menu, QString::fromUtf8(caption), handler ? handler : [] {});
}

menucommand::Handler opens(int number, bool modal)
{
    return [number, modal] { openWindow(number, modal); };
}

} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Veltrano"));
    setWindowIcon(artwork::programIcon());
    resize(kNominalSize);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildSearchBar(central);
    layout->addWidget(pnlCommandSearchControls);
    layout->addWidget(lstCommandSearchResults);

    SynEdit1 = new ScriptEditor(central);
    SynEdit1->setObjectName(QStringLiteral("SynEdit1"));
    layout->addWidget(SynEdit1, 1);
    setCentralWidget(central);

    buildMenuBar();
    buildContextMenu();
    buildTray();
    // The search bar's behaviour: walks this window's menu bar.
    new CommandSearchPanel(menuBar(), edtCommandSearchValue, btnCommandSearchStart, btnCommandSearchClose,
                           lstCommandSearchResults, this);

    connect(SynEdit1, &ScriptEditor::contextMenuRequested, this, [this](const QPoint &pos) {
        updateContextMenu(SynEdit1->hasFocus());
        PopupMenu1->exec(pos);
    });
    connect(SynEdit1, &ScriptEditor::findRequested, this, &TForm1::runFind);

    setWindowState(Qt::WindowMaximized);
    SynEdit1->setFocus();
}

TForm1::~TForm1()
{
    if (TrayIcon1)
        TrayIcon1->hide();
}

void TForm1::buildSearchBar(QWidget *central)
{
    pnlCommandSearchControls = new QWidget(central);
    pnlCommandSearchControls->setObjectName(QStringLiteral("pnlCommandSearchControls"));
    pnlCommandSearchControls->setFixedHeight(41);
    auto *bar = new QHBoxLayout(pnlCommandSearchControls);
    bar->setContentsMargins(8, 0, 8, 0);
    bar->setSpacing(8);

    lblCommandSearch = new QLabel(QStringLiteral("Suche nach:"), pnlCommandSearchControls);
    lblCommandSearch->setObjectName(QStringLiteral("lblCommandSearch"));
    edtCommandSearchValue = new QLineEdit(pnlCommandSearchControls);
    edtCommandSearchValue->setObjectName(QStringLiteral("edtCommandSearchValue"));
    edtCommandSearchValue->setFixedWidth(344);
    btnCommandSearchStart = new QPushButton(QStringLiteral("Suche Starten"), pnlCommandSearchControls);
    btnCommandSearchStart->setObjectName(QStringLiteral("btnCommandSearchStart"));
    btnCommandSearchClose = new QPushButton(QStringLiteral("Schließen"), pnlCommandSearchControls);
    btnCommandSearchClose->setObjectName(QStringLiteral("btnCommandSearchClose"));
    for (QPushButton *b : {btnCommandSearchStart, btnCommandSearchClose}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    bar->addWidget(lblCommandSearch);
    bar->addWidget(edtCommandSearchValue);
    bar->addWidget(btnCommandSearchStart);
    bar->addWidget(btnCommandSearchClose);
    bar->addStretch(1);

    // Ctrl+F acts on the search field as it does in the editor.
    auto *find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), edtCommandSearchValue);
    find->setContext(Qt::WidgetShortcut);
    connect(find, &QShortcut::activated, this, &TForm1::runFind);

    lstCommandSearchResults = new QTreeWidget(central);
    lstCommandSearchResults->setObjectName(QStringLiteral("lstCommandSearchResults"));
    lstCommandSearchResults->setColumnCount(1);
    lstCommandSearchResults->setHeaderHidden(true);
    lstCommandSearchResults->setRootIsDecorated(false);
    lstCommandSearchResults->setFrameShape(QFrame::NoFrame);
    lstCommandSearchResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstCommandSearchResults->setSelectionMode(QAbstractItemView::SingleSelection);
    lstCommandSearchResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstCommandSearchResults->setFixedHeight(85);
    lstCommandSearchResults->hide();
}

void TForm1::buildMenuBar()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    menus.datei = bar->addMenu(QStringLiteral("Datei"));
    menus.neu = addItem(menus.datei, "Neu");
    menus.oeffnen = addItem(menus.datei, "Öffnen");
    menus.speichernUnter = addItem(menus.datei, "Speichern unter...", [this] { runSaveAs(); });
    menus.datei->addSeparator();
    menus.beenden = addItem(menus.datei, "Beenden", [this] { close(); });

    // The catalogue fills these four.
    menus.imports = bar->addMenu(QStringLiteral("Imports"));
    menus.events = bar->addMenu(QStringLiteral("Events"));
    menus.eventVariablen = bar->addMenu(QStringLiteral("Event Variablen"));
    menus.befehle = bar->addMenu(QStringLiteral("Befehle"));

    // Check-mark entries, each opening its tutorial modally; the mark flips
    // on every choice.
    menus.tutorials = bar->addMenu(QStringLiteral("Tutorials"));
    menus.tutorialEntries = addTextPageItems(menus.tutorials, tutorialEntries(), true);

    menus.addons = bar->addMenu(QStringLiteral("Addons"));
    menus.readme = addItem(menus.addons, "Readme", opens(kNotice, true));

    menus.sonstiges = bar->addMenu(QStringLiteral("Sonstiges"));
    menus.fehlercodes = menus.sonstiges->addMenu(QStringLiteral("Fehlercodes"));
    addTextPageItems(menus.fehlercodes, errorCodeEntries(), false);
    QMenu *suche = menus.sonstiges->addMenu(QStringLiteral("Suche"));
    menus.textSuche = addItem(suche, "Text Suche", [this] { runFind(); });
    menus.textSuche->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    menus.textSuche->setShortcutContext(Qt::WindowShortcut);
    addAction(menus.textSuche);
    menus.windowsSuche = addItem(suche, "Windows Suche");
    QMenu *musik = menus.sonstiges->addMenu(QStringLiteral("Musik"));
    menus.musikPlayer = addItem(musik, "Musik Player", opens(kMusicPlayer, true));
    menus.onlineRadio = musik->addMenu(QStringLiteral("Online Radio"));
    QMenu *board = menus.sonstiges->addMenu(QStringLiteral("Kiln-Board"));
    menus.scriptVeroeffentlichen = addItem(board, "Script Veröffentlichen", opens(kBoardPublish, false));
    menus.downloadsAnschauen = addItem(board, "Downloads anschauen", opens(kBoardDownloads, false));
    menus.autosave = addItem(menus.sonstiges, "Autosave", opens(kAutosave, false));
    menus.todo = addItem(menus.sonstiges, "ToDo", opens(kTodo, false));

    menus.kontakt = bar->addAction(QStringLiteral("Kontakt"));
    menucommand::bind(menus.kontakt, opens(kContact, true));

    menus.hilfeMenu = bar->addMenu(QStringLiteral("?"));
    menus.info = addItem(menus.hilfeMenu, "Info", opens(kAbout, true));
    menus.mitwirkende = menus.hilfeMenu->addMenu(QStringLiteral("Mitwirkende"));
    menus.hilfeMenu->addSeparator();
    menus.hilfe = addItem(menus.hilfeMenu, "Hilfe", opens(kHelp, false));
    menus.update = menus.hilfeMenu->addMenu(QStringLiteral("Update"));
    menus.aufNeueVersionPruefen = addItem(menus.update, "Auf neue Version Prüfen");
    menus.updateHerunterladen = addItem(menus.update, "Update Herunterladen");
    menus.updateHerunterladen->setEnabled(false);
}

void TForm1::buildContextMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char *caption, const QKeySequence &keys, menucommand::Handler h) {
        QAction *a = menucommand::add(PopupMenu1, QString::fromUtf8(caption), std::move(h));
        if (!keys.isEmpty()) {
            // Shown in the menu; the keys themselves are handled by the editor.
            a->setShortcut(keys);
            a->setShortcutContext(Qt::WidgetShortcut);
        }
        return a;
    };
    context.undo = item("Rückgängig", QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { SynEdit1->undo(); });
    PopupMenu1->addSeparator();
    context.cut = item("Ausschneiden", QKeySequence(Qt::CTRL | Qt::Key_X), [this] { SynEdit1->cut(); });
    context.copy = item("Kopieren", QKeySequence(Qt::CTRL | Qt::Key_C), [this] { SynEdit1->copy(); });
    context.paste = item("Einfügen", QKeySequence(Qt::CTRL | Qt::Key_V), [this] { SynEdit1->paste(); });
    context.del = item("Löschen", QKeySequence(Qt::Key_Delete), [this] { SynEdit1->deleteSelection(); });
    context.selectAll = item("Alles Auswählen", QKeySequence(Qt::CTRL | Qt::Key_A),
                             [this] { SynEdit1->selectAll(true); });
    PopupMenu1->addSeparator();
    context.saveAs = item("Speichern unter...", {}, [this] { runSaveAs(); });
    context.print = item("Drucken", {}, [this] { print(); });
    context.find = item("&Find...", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { runFind(); });
}

void TForm1::updateContextMenu(bool editorHasFocus)
{
    const bool selection = SynEdit1->hasSelectedText();
    const bool clipboardText = !QApplication::clipboard()->text().isEmpty();
    context.undo->setEnabled(editorHasFocus && SynEdit1->isUndoAvailable());
    context.cut->setEnabled(editorHasFocus && selection);
    context.copy->setEnabled(editorHasFocus && selection);
    context.paste->setEnabled(editorHasFocus && clipboardText);
    context.del->setEnabled(editorHasFocus && selection);
    context.selectAll->setEnabled(editorHasFocus);
    context.saveAs->setEnabled(true);
    context.print->setEnabled(true);
    context.find->setEnabled(true);
}

void TForm1::buildTray()
{
    TrayMenu = new QMenu(this);
    TrayMenu->setObjectName(QStringLiteral("TrayMenu"));
    tray.saveAs = addItem(TrayMenu, "Speichern unter...", [this] { runSaveAs(); });
    TrayMenu->addSeparator();
    tray.autosave = addItem(TrayMenu, "Autosave", opens(kAutosave, false));
    tray.kontakt = addItem(TrayMenu, "Kontakt", opens(kContact, false));
    tray.musikPlayer = addItem(TrayMenu, "Musik Player", opens(kMusicPlayer, false));
    tray.todo = addItem(TrayMenu, "ToDo", opens(kTodo, false));
    TrayMenu->addSeparator();
    tray.ueber = addItem(TrayMenu, "Über...", opens(kAbout, false));
    tray.beenden = addItem(TrayMenu, "Beenden", [this] { close(); });

    TrayIcon1 = new QSystemTrayIcon(artwork::programIcon(), this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->setToolTip(QStringLiteral("Veltrano"));
    TrayIcon1->setContextMenu(TrayMenu);
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            restoreFromTray();
    });
    TrayIcon1->show();
}

void TForm1::runSaveAs()
{
    if (m_saveAs)
        m_saveAs();
}

void TForm1::runFind()
{
    if (m_find)
        m_find();
}

void TForm1::print()
{
    if (!m_printer)
        m_printer = std::make_unique<QsciPrinter>();
    if (!Prompts::get().printSetup(*m_printer))
        return;
    if (!m_printer->printRange(SynEdit1))
        throw Failure(QStringLiteral("Das Script konnte nicht gedruckt werden."));
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (m_closeQuery && !m_closeQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    if (TrayIcon1)
        TrayIcon1->hide();
    emit closeAccepted();
    // Other windows may still be open: the main window ends the program.
    // exit() leaves the loop at once; quit() would first ask every window.
    QCoreApplication::exit(0);
}

void TForm1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || m_inTray)
        return;
    // Only with a notification area to come back from; otherwise minimise
    // normally so the program can never become unreachable.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    const auto *change = static_cast<QWindowStateChangeEvent *>(event);
    m_stateBeforeTray = change->oldState() & ~Qt::WindowMinimized;
    QTimer::singleShot(0, this, &TForm1::hideToTray);
}

void TForm1::hideToTray()
{
    if (m_inTray)
        return;
    m_inTray = true;
    m_hiddenWithMain.clear();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Only the program's own windows: menus, tooltips and the widget
        // some notification areas draw the tray icon with stay as they are.
        const Qt::WindowType type = w->windowType();
        const bool ownWindow = type == Qt::Window || type == Qt::Dialog;
        if (w != this && ownWindow && w->isVisible() && !w->inherits("QSystemTrayIconSys")) {
            m_hiddenWithMain << w;
            w->hide();
        }
    }
    hide();
}

void TForm1::restoreFromTray()
{
    if (!m_inTray && !isMinimized())
        return;
    m_inTray = false;
    setWindowState(m_stateBeforeTray);
    show();
    raise();
    activateWindow();
    for (QWidget *w : std::as_const(m_hiddenWithMain))
        w->show();
    m_hiddenWithMain.clear();
}
