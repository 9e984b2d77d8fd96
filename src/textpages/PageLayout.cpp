#include "textpages/PageLayout.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace pagelayout {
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

void fitToWorkArea(QWidget *window)
{
    fitNow(window);
    // Fit once more after the window is mapped, so that its frame, too,
    // stays inside the work area.
    QTimer::singleShot(0, window, [window] {
        if (window->isVisible())
            fitNow(window);
    });
}

void centreOnScreen(QWidget *window)
{
    const QRect area = workArea(window);
    if (area.isEmpty())
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

QFont fittingFont(const QFont &base, const QStringList &lines, int width)
{
    QFont font = base;
    qreal size = font.pointSizeF() > 0 ? font.pointSizeF() : 9;
    for (; size > 6; size -= 0.5) {
        font.setPointSizeF(size);
        const QFontMetrics metrics(font);
        bool fits = true;
        for (const QString &line : lines) {
            if (metrics.horizontalAdvance(line) > width) {
                fits = false;
                break;
            }
        }
        if (fits)
            return font;
    }
    font.setPointSizeF(6);
    return font;
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

} // namespace pagelayout
