/*
 * Paints four small button icons in code, so no image files are needed. Each public function keeps
 * its icon in a function-local static: the first call paints it through draw(), later calls return
 * a reference to the same object. QPixmap needs a running QGuiApplication, so the first call must
 * come after the application object exists.
 */
#include "catalogue/PagePictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace pagepictures {
namespace {

constexpr int kSide = 16;
const QColor kGreen(0x1e, 0x9e, 0x2e);
const QColor kDarkGreen(0x0d, 0x5e, 0x18);

QIcon draw(const std::function<void(QPainter &)> &paint)
{
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    // Ends painting before the pixmap goes to QIcon, since a pixmap should not be copied while a
    // painter is active on it.
    p.end();
    return QIcon(pixmap);
}

QIcon chevron(bool pointsLeft)
{
    return draw([pointsLeft](QPainter &p) {
        QPen pen(Qt::black, 3.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        p.setPen(pen);
        // The two directions mirror each other about x = 8, the middle: 4.5 pairs with 11.5, and
        // 10.5 with 5.5.
        const qreal tip = pointsLeft ? 4.5 : 11.5;
        const qreal back = pointsLeft ? 10.5 : 5.5;
        p.drawPolyline(QPolygonF({QPointF(back, 2.5), QPointF(tip, 8.0), QPointF(back, 13.5)}));
    });
}

} // namespace

const QIcon &checkMark()
{
    static const QIcon icon = draw([](QPainter &p) {
        p.setPen(QPen(kGreen, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
    });
    return icon;
}

const QIcon &pin()
{
    static const QIcon icon = draw([](QPainter &p) {
        // A drawing pin seen from the side: round head, collar, needle.
        p.setPen(QPen(kDarkGreen, 1.0));
        p.setBrush(kGreen);
        p.drawEllipse(QRectF(4.0, 0.5, 8.0, 6.0));
        p.drawRect(QRectF(6.0, 6.0, 4.0, 3.0));
        p.drawRect(QRectF(3.0, 9.0, 10.0, 1.5));
        p.setPen(QPen(Qt::darkGray, 1.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8.0, 10.5), QPointF(8.0, 15.5));
    });
    return icon;
}

const QIcon &chevronLeft()
{
    static const QIcon icon = chevron(true);
    return icon;
}

const QIcon &chevronRight()
{
    static const QIcon icon = chevron(false);
    return icon;
}

} // namespace pagepictures
