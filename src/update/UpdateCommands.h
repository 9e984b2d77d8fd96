#pragma once

#include "core/MainEntries.h"

#include <QObject>
#include <QPointer>

class QAction;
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
    explicit UpdateCommands(TUpdate *update, QWidget *window = nullptr);

    // "Update Herunterladen", enabled after a check that found a version.
    void setDownloadItem(QAction *download);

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

// "?" > "Update" > "Auf neue Version Prüfen" and "Update Herunterladen"
// (disabled at start). The commands object is made here, a child of `update`.
MainEntries updateEntries(TUpdate *update, QWidget *window = nullptr);
