#include "update/UpdateCommands.h"

#include "core/MenuCommand.h"
#include "core/Prompts.h"
#include "update/Update.h"

#include <QAction>
#include <QCoreApplication>
#include <QWidget>

namespace {

struct BusyGuard
{
    explicit BusyGuard(bool &flag) : flag(flag) { flag = true; }
    ~BusyGuard() { flag = false; }
    bool &flag;
};

} // namespace

UpdateCommands::UpdateCommands(TUpdate *update, QWidget *window)
    : QObject(update),
      m_update(update),
      m_window(window ? window : qobject_cast<QWidget *>(update->parent()))
{
}

void UpdateCommands::setDownloadItem(QAction *download)
{
    m_download = download;
    download->setEnabled(false);
}

void UpdateCommands::AufneueVersionPrfen1Click()
{
    if (m_busy)
        return;
    BusyGuard busy(m_busy);
    const bool available = m_update->CheckForUpdates();
    if (m_download)
        m_download->setEnabled(available);
    Prompts::get().information(available ? QStringLiteral("Neue Version verfügbar")
                                         : QStringLiteral("Keine Updates vorhanden"));
}

void UpdateCommands::btnStartUpdateClick()
{
    if (m_busy)
        return;
    BusyGuard busy(m_busy);
    // The pointer comes back also after a failed run: the error box is on
    // screen then, and a wait cursor would claim that work goes on.
    struct CursorGuard {
        QPointer<QWidget> window;
        ~CursorGuard()
        {
            if (window)
                window->unsetCursor();
        }
    } cursor{m_window};
    if (m_window)
        m_window->setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    m_update->Execute();
}

MainEntries updateEntries(TUpdate *update, QWidget *window)
{
    using namespace mainentry;
    auto *commands = new UpdateCommands(update, window);
    commands->setObjectName(QStringLiteral("UpdateCommands"));
    MainEntry check = runs({"?", "Update", "Auf neue Version Prüfen"}, 1041, [commands] { commands->AufneueVersionPrfen1Click(); });
    MainEntry download = runs({"?", "Update", "Update Herunterladen"}, 1042, [commands] { commands->btnStartUpdateClick(); });
    download.enabledAtStart = false;
    download.made = [commands](QAction *action) { commands->setDownloadItem(action); };
    return {check, download};
}
