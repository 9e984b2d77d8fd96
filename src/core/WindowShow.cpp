#include "core/WindowShow.h"

#include "core/WindowPlacement.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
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

// Ends a local event loop as soon as the watched window is hidden.
class HideWatcher : public QObject
{
public:
    HideWatcher(QWidget *window, QEventLoop *loop) : m_loop(loop) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop->quit();
        return false;
    }

private:
    QEventLoop *m_loop;
};

} // namespace

void showModal(QWidget *window)
{
    if (window->isVisible()) {
        showModeless(window);
        return;
    }
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        ownByParent(window);
        dialog->exec();
        return;
    }
    ownByParent(window);
    QPointer<QWidget> guard(window);
    const auto previous = window->windowModality();
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatcher watcher(window, &loop);
    window->show();
    window->raise();
    window->activateWindow();
    loop.exec(QEventLoop::DialogExec);
    if (guard)
        guard->setWindowModality(previous);
}

} // namespace windowshow
