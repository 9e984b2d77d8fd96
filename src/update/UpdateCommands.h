#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;
class TUpdate;

// The two entries of "?" > "Update". "Update Herunterladen" is disabled at
// start; afterwards it follows the result of the last check that completed.
class UpdateCommands : public QObject
{
    Q_OBJECT
public:
    // `window` gets the wait cursor during a run; by default the update
    // component's parent widget.
    UpdateCommands(TUpdate *update, QAction *check, QAction *download, QWidget *window = nullptr);

    static QString checkCaption();
    static QString downloadCaption();

    void AufneueVersionPrfen1Click();
    void btnStartUpdateClick();

private:
    TUpdate *m_update;
    QPointer<QAction> m_download;
    QPointer<QWidget> m_window;
    // The engine lets pending input through between files; a second update
    // command chosen then is dropped rather than run inside the first.
    bool m_busy = false;
};

// Binds the handlers to existing actions (through menucommand, so the
// catalogue search can run them) and disables `download`.
UpdateCommands *bindUpdateMenu(TUpdate *update, QAction *check, QAction *download,
                               QWidget *window = nullptr);

// Adds both entries to the "Update" submenu `update1` and binds them.
struct UpdateMenuItems
{
    QAction *check = nullptr;    // AufneueVersionPrfen1
    QAction *download = nullptr; // btnStartUpdate
    UpdateCommands *commands = nullptr;
};
UpdateMenuItems addUpdateMenu(QMenu *update1, TUpdate *update, QWidget *window = nullptr);
