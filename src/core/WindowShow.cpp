#include "core/WindowShow.h"

#include "core/WindowPlacement.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace windowshow {

namespace {

// A window made with a parent (the find dialog) belongs to that parent's
// window; registered windows get their owner from the registry.
void ownByParent(QWidget *window)
{
    if (window->isVisible() || !window->parentWidget())
        return;
    window->winId();
    placement::ownBy(window, window->parentWidget()->window());
}

} // namespace

void showModeless(QWidget *window)
{
    ownByParent(window);
    if (auto *dialog = qobject_cast<QDialog *>(window); dialog && !dialog->isVisible())
        dialog->setModal(false);
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

namespace {

const char *const kInTray = "veltrano-in-tray";
const char *const kModalOpening = "veltrano-modal-opening";

// Ends a local event loop as soon as the watched window is hidden, unless
// it is hidden only for the tray.
class HideWatcher : public QObject
{
public:
    HideWatcher(QWidget *window, QEventLoop *loop) : m_window(window), m_loop(loop)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && !m_window->property(kInTray).toBool())
            m_loop->quit();
        return false;
    }

private:
    QWidget *m_window;
    QEventLoop *m_loop;
};

} // namespace

void showModal(QWidget *window)
{
    if (window->isVisible()) {
        showModeless(window);
        return;
    }
    // Dialogs too wait in this loop rather than in exec(): hiding a dialog
    // ends its exec(), also when the program only goes to the tray.
    ownByParent(window);
    QPointer<QWidget> guard(window);
    const auto previous = window->windowModality();
    window->setWindowModality(Qt::ApplicationModal);
    window->setProperty(kModalOpening, true);
    QEventLoop loop;
    HideWatcher watcher(window, &loop);
    window->show();
    window->raise();
    window->activateWindow();
    loop.exec(QEventLoop::DialogExec);
    if (guard) {
        guard->setWindowModality(previous);
        guard->setProperty(kModalOpening, QVariant());
    }
}

void hideForTray(QWidget *window)
{
    window->setProperty(kInTray, true);
    window->hide();
}

bool waitsThroughTray(const QWidget *window)
{
    return window->property(kModalOpening).toBool();
}

void showFromTray(QWidget *window)
{
    if (!window->property(kInTray).toBool())
        return;
    window->show();
    window->setProperty(kInTray, QVariant());
}

void forgetTray(QWidget *window)
{
    window->setProperty(kInTray, QVariant());
}

} // namespace windowshow
