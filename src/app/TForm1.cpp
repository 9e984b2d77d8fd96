#include "app/TForm1.h"

#include "app/Artwork.h"
#include "core/Failure.h"
#include "core/MenuCommand.h"
#include "core/Prompts.h"
#include "core/WindowRegistry.h"
#include "core/WindowShow.h"
#include "editor/ScriptEditor.h"
#include "search/CommandSearchPanel.h"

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
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// One item of a menu being built: a declared entry or a submenu made of the
// entries below it.
struct MenuNode {
    QString caption;
    int rank = 0;
    const MainEntry *entry = nullptr;
    QList<MenuNode> children;
};

MenuNode *childNamed(MenuNode &node, const QString &caption)
{
    for (MenuNode &child : node.children) {
        if (child.caption == caption)
            return &child;
    }
    return nullptr;
}

void sortByRank(MenuNode &node)
{
    std::stable_sort(node.children.begin(), node.children.end(),
                     [](const MenuNode &a, const MenuNode &b) { return a.rank < b.rank; });
    for (MenuNode &child : node.children)
        sortByRank(child);
}

// The tree of one menu from the entries that have a place in it.
MenuNode treeOf(const QList<MainEntry> &entries, std::optional<EntryPlace> MainEntry::*place)
{
    MenuNode root;
    for (const MainEntry &entry : entries) {
        const std::optional<EntryPlace> &where = entry.*place;
        if (!where)
            continue;
        if (where->path.isEmpty())
            throw Failure(QStringLiteral("Ein Menüeintrag hat keine Beschriftung"));
        MenuNode *node = &root;
        for (const QString &caption : where->path) {
            MenuNode *child = childNamed(*node, caption);
            if (!child) {
                node->children.append(MenuNode{caption, where->rank, nullptr, {}});
                child = &node->children.last();
            }
            child->rank = std::min(child->rank, where->rank);
            node = child;
        }
        if (node->entry || !node->children.isEmpty())
            throw Failure(QStringLiteral("Der Menüeintrag \"%1\" ist zweimal festgelegt").arg(where->path.join(" > ")));
        node->entry = &entry;
    }
    sortByRank(root);
    return root;
}

// Top menus get the first letter of their caption not yet taken as their
// mnemonic (Alt+letter); the caption itself stays as declared.
QString withMnemonic(const QString &caption, QString &taken)
{
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i).toLower();
        if (c.isLetter() && !taken.contains(c)) {
            taken += c;
            return QString(caption).insert(i, QLatin1Char('&'));
        }
    }
    return caption;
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
    SynEdit1->setAccessibleName(QStringLiteral("Script"));
    layout->addWidget(SynEdit1, 1);
    setCentralWidget(central);

    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    buildTray();
    // The search bar's behaviour: walks this window's menu bar.
    new CommandSearchPanel(menuBar(), edtCommandSearchValue, btnCommandSearchStart, btnCommandSearchClose,
                           lstCommandSearchResults, this);

    connect(SynEdit1, &ScriptEditor::contextMenuRequested, this, [this](const QPoint &pos) {
        updateContextMenu(SynEdit1->hasFocus());
        PopupMenu1->exec(pos);
    });
    connect(SynEdit1, &ScriptEditor::findRequested, this, &TForm1::findRequested);
    menucommand::openMenuBarOnF10(this, menuBar());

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
    lblCommandSearch->setBuddy(edtCommandSearchValue); // names the field for screen readers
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
    connect(find, &QShortcut::activated, this, &TForm1::findRequested);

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

namespace {

// Menu bar and context menu run an entry's handler; the tray opens its
// windows not modally.
menucommand::Handler handlerOf(const MainEntry &e, bool fromTray)
{
    if (e.handler)
        return e.handler;
    if (e.window) {
        const int number = e.window;
        const bool modal = e.modal && !fromTray;
        return [number, modal] { openWindow(number, modal); };
    }
    return {};
}

// One command item. A shortcut that must act while the menus are closed goes
// to `shortcutHost`, the main window, as well.
QAction *makeItem(QMenu *menu, const MenuNode &node, bool fromTray, QWidget *shortcutHost)
{
    const MainEntry &e = *node.entry;
    QAction *action = menucommand::add(menu, node.caption, {});
    menucommand::Handler run = handlerOf(e, fromTray);
    if (e.checkable && !fromTray) {
        action->setCheckable(true);
        // A click has already flipped a checkable action when the
        // handler runs, a direct call has not; so the mark follows a
        // state of its own, set before a modal opening blocks.
        auto marked = std::make_shared<bool>(false);
        run = [action, marked, inner = std::move(run)] {
            *marked = !*marked;
            action->setChecked(*marked);
            if (inner)
                inner();
        };
    }
    menucommand::bind(action, std::move(run));
    if (!e.shortcut.isEmpty()) {
        action->setShortcut(e.shortcut);
        action->setShortcutContext(e.shortcutContext);
        if (e.shortcutContext != Qt::WidgetShortcut)
            shortcutHost->addAction(action); // acts while the menu is closed
    }
    action->setEnabled(e.enabledAtStart);
    return action;
}

// The items and submenus under `node`, those below them too.
void fillMenu(QMenu *menu, const MenuNode &node, QWidget *shortcutHost)
{
    for (const MenuNode &child : node.children) {
        if (child.entry && child.entry->menuBar->separatorBefore)
            menu->addSeparator();
        if (child.entry && !child.entry->fill) {
            QAction *action = makeItem(menu, child, false, shortcutHost);
            if (child.entry->made)
                child.entry->made(action);
            continue;
        }
        QMenu *sub = menu->addMenu(child.caption);
        if (child.entry) {
            child.entry->fill(sub);
            if (child.entry->made)
                child.entry->made(sub->menuAction());
        }
        fillMenu(sub, child, shortcutHost);
    }
}

// The top-level menus, each caption with a mnemonic no other has taken.
void fillMenuBar(QMenuBar *menuBar, const MenuNode &bar, QWidget *shortcutHost)
{
    QString taken;
    for (const MenuNode &top : bar.children) {
        QAction *action = nullptr;
        if (top.entry && !top.entry->fill) {
            // A top-level command without a submenu ("Kontakt").
            action = menuBar->addAction(top.caption);
            menucommand::bind(action, handlerOf(*top.entry, false));
            if (top.entry->made)
                top.entry->made(action);
        } else {
            QMenu *sub = menuBar->addMenu(top.caption);
            if (top.entry)
                top.entry->fill(sub);
            fillMenu(sub, top, shortcutHost);
            action = sub->menuAction();
        }
        menucommand::setShownText(action, withMnemonic(top.caption, taken), top.caption);
    }
}

} // namespace

void TForm1::buildMenus(const QList<MainEntry> &entries)
{
    fillMenuBar(menuBar(), treeOf(entries, &MainEntry::menuBar), this);

    // Tray and context menu are flat.
    const MenuNode trayTree = treeOf(entries, &MainEntry::tray);
    for (const MenuNode &node : trayTree.children) {
        if (!node.entry)
            throw Failure(QStringLiteral("Das Traymenü hat keine Untermenüs"));
        if (node.entry->tray->separatorBefore)
            TrayMenu->addSeparator();
        makeItem(TrayMenu, node, true, this)->setEnabled(true);
    }
    const MenuNode contextTree = treeOf(entries, &MainEntry::context);
    for (const MenuNode &node : contextTree.children) {
        if (!node.entry)
            throw Failure(QStringLiteral("Das Kontextmenü hat keine Untermenüs"));
        if (node.entry->context->separatorBefore)
            PopupMenu1->addSeparator();
        QAction *action = makeItem(PopupMenu1, node, false, this);
        m_contextRules.append({action, node.entry->enabledWhen});
    }
}

namespace {

QAction *findIn(const QList<QAction *> &actions, const QString &caption)
{
    for (QAction *a : actions) {
        if (!a->isSeparator() && menucommand::caption(a) == caption)
            return a;
    }
    return nullptr;
}

} // namespace

QAction *TForm1::item(const QStringList &path) const
{
    QList<QAction *> level = menuBar()->actions();
    QAction *found = nullptr;
    for (const QString &caption : path) {
        if (found) {
            if (!found->menu())
                return nullptr;
            menucommand::complete(found->menu());
            level = found->menu()->actions();
        }
        found = findIn(level, caption);
        if (!found)
            return nullptr;
    }
    return found;
}

QMenu *TForm1::menu(const QStringList &path) const
{
    QAction *a = item(path);
    return a ? a->menu() : nullptr;
}

QAction *TForm1::trayItem(const QString &caption) const
{
    return findIn(TrayMenu->actions(), caption);
}

QAction *TForm1::contextItem(const QString &caption) const
{
    return findIn(PopupMenu1->actions(), caption);
}

void TForm1::updateContextMenu(bool editorHasFocus)
{
    for (const auto &[action, rule] : std::as_const(m_contextRules))
        action->setEnabled(!rule || rule(editorHasFocus));
}

void TForm1::buildTray()
{
    TrayMenu = new QMenu(this);
    TrayMenu->setObjectName(QStringLiteral("TrayMenu"));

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

void TForm1::print()
{
    if (!m_printer)
        m_printer = std::make_unique<QsciPrinter>();
    if (!Prompts::get().printSetup(*m_printer))
        return;
    // QsciPrinter prints nothing of an empty document and says so, after the
    // printer has begun its output; an empty script prints an empty page.
    const bool printed = SynEdit1->length() == 0 ? QPainter(m_printer.get()).isActive()
                                                 : m_printer->printRange(SynEdit1);
    if (!printed)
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
    // A message box or file dialog waits in its own exec(), which hiding
    // would end, and its question with it: minimise normally instead.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && !windowshow::waitsThroughTray(modal))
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
            windowshow::hideForTray(w);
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
    for (const QPointer<QWidget> &w : std::as_const(m_hiddenWithMain))
        if (w)
            windowshow::showFromTray(w);
    m_hiddenWithMain.clear();
}
