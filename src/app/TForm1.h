#pragma once

#include "core/MainEntries.h"

#include <QMainWindow>
#include <QPointer>

#include <Qsci/qsciprinter.h>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTreeWidget;
class QWidget;
class ScriptEditor;

// The main window: the search bar, the result list, the script editor, the
// menu bar, the editor's context menu and the tray icon. Created first at
// start-up; closing it ends the program.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr QSize kNominalSize{726, 553};

    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Parts of the window other subsystems are handed.
    ScriptEditor *SynEdit1 = nullptr;
    QWidget *pnlCommandSearchControls = nullptr;
    QLabel *lblCommandSearch = nullptr;
    QLineEdit *edtCommandSearchValue = nullptr;
    QPushButton *btnCommandSearchStart = nullptr;
    QPushButton *btnCommandSearchClose = nullptr;
    QTreeWidget *lstCommandSearchResults = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QSystemTrayIcon *TrayIcon1 = nullptr;
    QMenu *TrayMenu = nullptr;

    // Builds the menu bar, the tray menu and the context menu from the
    // subsystems' declarations (once, after every window exists). Throws
    // Failure when two declarations claim one item.
    //
    // Ranks of the menu bar's top menus, in menu order: "Datei" 100,
    // "Imports" 200, "Events" 300, "Event Variablen" 400, "Befehle" 500,
    // "Tutorials" 600, "Addons" 700, "Sonstiges" 800, "Kontakt" 900, "?" 1000;
    // an entry's rank lies in its top menu's hundred. Tray and context menu
    // count from 1 in menu order.
    void buildMenus(const QList<MainEntry> &entries);

    // The menu or item at a caption path (captions as declared), or null.
    QMenu *menu(const QStringList &path) const;
    QAction *item(const QStringList &path) const;
    QAction *trayItem(const QString &caption) const;
    QAction *contextItem(const QString &caption) const;

    // Runs before every close; returning false cancels the close (the save
    // question of the script files hooks in here).
    void setCloseQuery(std::function<bool()> query) { m_closeQuery = std::move(query); }

    // Sets the context menu's enabled states for the editor's current state;
    // `editorHasFocus` is sampled before the menu takes the focus.
    void updateContextMenu(bool editorHasFocus);

    void print();

    // Minimise-to-tray and back.
    void hideToTray();
    void restoreFromTray();
    bool isInTray() const { return m_inTray; }

signals:
    void closeAccepted();
    // Ctrl+F in the editor or the search field.
    void findRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildSearchBar(QWidget *central);
    void buildTray();

    std::function<bool()> m_closeQuery;
    QList<QPair<QAction *, std::function<bool(bool)>>> m_contextRules;
    // Made on the first "Drucken": a printer loads the print system.
    std::unique_ptr<QsciPrinter> m_printer;
    bool m_inTray = false;
    Qt::WindowStates m_stateBeforeTray = Qt::WindowMaximized;
    // Guarded: a window may be deleted while the program is in the tray
    // (the progress window of a transfer that ended meanwhile).
    QList<QPointer<QWidget>> m_hiddenWithMain;
};
