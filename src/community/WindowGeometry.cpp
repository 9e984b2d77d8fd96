/*
 * Centres a window in the work area of its screen or makes it fill that area; without any screen
 * the area is empty and the window stays as it is.
 */
#include "community/WindowGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace geometry {
namespace {
QRect workArea(const QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}
} // namespace

void centreOnScreen(QWidget *window)
{
    const QRect area = workArea(window);
    if (area.isEmpty())
        return;
    // The frame includes the title bar, and move() places the frame's corner.
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

void fillWorkArea(QWidget *window)
{
    const QRect area = workArea(window);
    if (!area.isEmpty())
        window->setGeometry(area);
}

} // namespace geometry
