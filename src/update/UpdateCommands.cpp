#include "update/UpdateCommands.h"

#include "core/MenuCommand.h"
#include "core/Prompts.h"
#include "update/Update.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QWidget>

namespace {

struct BusyGuard
{
    explicit BusyGuard(bool &flag) : flag(flag) { flag = true; }
    ~BusyGuard() { flag = false; }
    bool &flag;
};

} // namespace

UpdateCommands::UpdateCommands(TUpdate *update, QAction *check, QAction *download, QWidget *window)
    : QObject(update),
      m_update(update),
      m_download(download),
      m_window(window ? window : qobject_cast<QWidget *>(update->parent()))
{
    download->setEnabled(false);
    menucommand::bind(check, [this] { AufneueVersionPrfen1Click(); });
    menucommand::bind(download, [this] { btnStartUpdateClick(); });
}

QString UpdateCommands::checkCaption()
{
    return QStringLiteral("Auf neue Version Prüfen");
}

QString UpdateCommands::downloadCaption()
{
    return QStringLiteral("Update Herunterladen");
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

UpdateCommands *bindUpdateMenu(TUpdate *update, QAction *check, QAction *download, QWidget *window)
{
    return new UpdateCommands(update, check, download, window);
}

UpdateMenuItems addUpdateMenu(QMenu *update1, TUpdate *update, QWidget *window)
{
    UpdateMenuItems items;
    items.check = update1->addAction(UpdateCommands::checkCaption());
    items.check->setObjectName(QStringLiteral("AufneueVersionPrfen1"));
    items.download = update1->addAction(UpdateCommands::downloadCaption());
    items.download->setObjectName(QStringLiteral("btnStartUpdate"));
    items.commands = bindUpdateMenu(update, items.check, items.download, window);
    return items;
}
