#include "core/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace placement {
namespace {

QRect workArea(const QWidget *window)
{
    QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void fitNow(QWidget *window)
{
    const QRect area = workArea(window);
    if (area.isEmpty())
        return;
    // The frame is known only once the window has been mapped; until then
    // the client area takes the whole work area.
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    window->setGeometry(area.marginsRemoved(frame));
}

} // namespace

void centreOnScreen(QWidget *window)
{
    const QRect area = workArea(window);
    if (area.isEmpty())
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

void fitToWorkArea(QWidget *window)
{
    fitNow(window);
    QTimer::singleShot(0, window, [window] {
        if (window->isVisible())
            fitNow(window);
    });
}

void makeSecondary(QWidget *window)
{
    window->setAttribute(Qt::WA_QuitOnClose, false);
}

} // namespace placement
