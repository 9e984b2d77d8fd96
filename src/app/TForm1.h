#pragma once

#include <QMainWindow>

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

    // Top menus and the items later features bind their handlers to.
    struct Menus {
        QMenu *datei = nullptr, *imports = nullptr, *events = nullptr, *eventVariablen = nullptr,
              *befehle = nullptr, *tutorials = nullptr, *addons = nullptr, *sonstiges = nullptr,
              *fehlercodes = nullptr, *onlineRadio = nullptr, *mitwirkende = nullptr, *hilfeMenu = nullptr,
              *update = nullptr;
        QAction *neu = nullptr, *oeffnen = nullptr, *speichernUnter = nullptr, *beenden = nullptr,
                *readme = nullptr, *textSuche = nullptr, *windowsSuche = nullptr, *musikPlayer = nullptr,
                *scriptVeroeffentlichen = nullptr, *downloadsAnschauen = nullptr, *autosave = nullptr,
                *todo = nullptr, *kontakt = nullptr, *info = nullptr, *hilfe = nullptr,
                *aufNeueVersionPruefen = nullptr, *updateHerunterladen = nullptr;
        QList<QAction *> tutorialEntries;
    } menus;

    // Context menu items, in menu order.
    struct ContextItems {
        QAction *undo = nullptr, *cut = nullptr, *copy = nullptr, *paste = nullptr, *del = nullptr,
                *selectAll = nullptr, *saveAs = nullptr, *print = nullptr, *find = nullptr;
    } context;

    struct TrayItems {
        QAction *saveAs = nullptr, *autosave = nullptr, *kontakt = nullptr, *musikPlayer = nullptr,
                *todo = nullptr, *ueber = nullptr, *beenden = nullptr;
    } tray;

    // Runs before every close; returning false cancels the close (the save
    // question of the script files hooks in here).
    void setCloseQuery(std::function<bool()> query) { m_closeQuery = std::move(query); }

    // Sets the context menu's enabled states for the editor's current state;
    // `editorHasFocus` is sampled before the menu takes the focus.
    void updateContextMenu(bool editorHasFocus);

    // "Speichern unter..." of the context menu, the tray and the "Datei" menu
    // all end here; the script files bind the command.
    void setSaveAsCommand(std::function<void()> command) { m_saveAs = std::move(command); }
    // Ctrl+F / "&Find..." and "Text Suche" end here; the find dialog binds it.
    void setFindCommand(std::function<void()> command) { m_find = std::move(command); }

    void print();

    // Minimise-to-tray and back.
    void hideToTray();
    void restoreFromTray();
    bool isInTray() const { return m_inTray; }

signals:
    void closeAccepted();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildSearchBar(QWidget *central);
    void buildMenuBar();
    void buildContextMenu();
    void buildTray();
    void runSaveAs();
    void runFind();

    std::function<bool()> m_closeQuery;
    std::function<void()> m_saveAs;
    std::function<void()> m_find;
    // Made on the first "Drucken": a printer loads the print system.
    std::unique_ptr<QsciPrinter> m_printer;
    bool m_inTray = false;
    Qt::WindowStates m_stateBeforeTray = Qt::WindowMaximized;
    QList<QWidget *> m_hiddenWithMain;
};
