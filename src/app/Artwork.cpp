/*
 * Paints the splash and the icon, and stores and loads pictures as raw pixels. Both pictures share
 * one globe painter, which scales to the rectangle it is given. writeRawPicture() and rawPicture()
 * are two halves of one format, a width and a height of 32 bits followed by rows of four bytes per
 * pixel without gaps, so they must change together. programIcon() tries the stored pictures first
 * and paints a size itself when its picture cannot be used.
 */
#include "app/Artwork.h"

#include <QResource>
#include <QSaveFile>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace artwork {
namespace {

// Expects a square r, since the land is scaled by the width alone. The caller's clip is restored,
// but its pen and brush are left changed, so set them again before drawing more.
void paintGlobe(QPainter &p, const QRectF &r, bool detailed)
{
    // The bright centre sits up and to the left of the middle, which makes the disc look like a
    // lit ball.
    QRadialGradient sea(r.center() - QPointF(r.width() * 0.18, r.height() * 0.2), r.width() * 0.7);
    sea.setColorAt(0.0, QColor(0x4f, 0x9c, 0xd8));
    sea.setColorAt(0.6, QColor(0x1c, 0x4f, 0x8a));
    sea.setColorAt(1.0, QColor(0x08, 0x1c, 0x3a));
    p.setPen(Qt::NoPen);
    p.setBrush(sea);
    p.drawEllipse(r);

    // Meridians and parallels.
    p.save();
    QPainterPath clip;
    clip.addEllipse(r);
    // The parallels are drawn across the full width of r; without the clip their ends would stick
    // out of the disc.
    p.setClipPath(clip);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(200, 230, 255, detailed ? 90 : 140), detailed ? 1.2 : 1.0));
    const int steps = detailed ? 6 : 3;
    for (int i = 1; i < steps; ++i) {
        // An ellipse yields two meridians, left and right. With 6 steps and r 60 wide the widths
        // are 10, 20, 30, 40 and 50; the straight middle meridian is drawn after the loop.
        const qreal w = r.width() * i / steps;
        p.drawEllipse(QRectF(r.center().x() - w / 2, r.top(), w, r.height()));
        const qreal y = r.top() + r.height() * i / steps;
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));

    // A few land masses.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5c, 0xa8, 0x5a, 200));
    // The land is laid out on a grid of 100 by 100 units from the top left corner, so one outline
    // serves the splash and the smallest icon.
    const qreal u = r.width() / 100.0;
    const QPointF o = r.topLeft();
    QPainterPath land;
    land.moveTo(o + QPointF(22 * u, 28 * u));
    land.cubicTo(o + QPointF(35 * u, 14 * u), o + QPointF(52 * u, 20 * u), o + QPointF(47 * u, 36 * u));
    land.cubicTo(o + QPointF(44 * u, 48 * u), o + QPointF(30 * u, 44 * u), o + QPointF(33 * u, 58 * u));
    land.cubicTo(o + QPointF(35 * u, 70 * u), o + QPointF(22 * u, 66 * u), o + QPointF(17 * u, 52 * u));
    land.cubicTo(o + QPointF(12 * u, 42 * u), o + QPointF(14 * u, 34 * u), o + QPointF(22 * u, 28 * u));
    land.moveTo(o + QPointF(60 * u, 40 * u));
    land.cubicTo(o + QPointF(75 * u, 32 * u), o + QPointF(90 * u, 45 * u), o + QPointF(82 * u, 62 * u));
    land.cubicTo(o + QPointF(76 * u, 78 * u), o + QPointF(62 * u, 72 * u), o + QPointF(64 * u, 58 * u));
    land.cubicTo(o + QPointF(65 * u, 50 * u), o + QPointF(56 * u, 46 * u), o + QPointF(60 * u, 40 * u));
    p.drawPath(land);
    // Lifts the clip before the rim is drawn: half of the rim's stroke lies outside the disc and
    // would be cut off.
    p.restore();

    // Rim light.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(150, 200, 255, 120), detailed ? 2.0 : 1.0));
    p.drawEllipse(r);
}

} // namespace

QPixmap splash(const QSize &size)
{
    QPixmap pix(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient ground(0, 0, 0, size.height());
    ground.setColorAt(0.0, QColor(0x0b, 0x10, 0x1c));
    ground.setColorAt(1.0, QColor(0x02, 0x04, 0x0a));
    // A new pixmap holds undefined pixels. The opaque ground covers them all, so it has to come
    // first.
    p.fillRect(pix.rect(), ground);

    // Faint script lines in the background.
    static const char *const script[] = {
        "import es", "import playerlib", "", "def load():", "\tes.msg('#green', 'Addon geladen')",
        "", "def player_say(ev):", "\tif ev['text'] == '!hallo':",
        "\t\tes.tell(ev['userid'], 'Willkommen!')", "", "def round_start(ev):",
        "\tgamethread.delayed(5, es.msg, ('Los!',))", "", "def player_death(ev):",
        "\tif ev['headshot'] == '1':", "\t\tes.centermsg('Headshot!')", "", "def unload():",
        "\tes.msg('Addon entladen')", "", "def bomb_planted(ev):", "\tes.msg('Bombe gelegt')",
    };
    QFont code(QStringLiteral("Courier New"));
    code.setPixelSize(12);
    p.setFont(code);
    p.setPen(QColor(120, 170, 220, 38));
    // Baselines lie 18 apart, and the loop stops once the next one is below the picture. A height
    // of 200 gets eleven lines, the last at 198.
    int y = 18;
    for (const char *line : script) {
        QString text = QString::fromLatin1(line);
        text.replace(u'\t', QStringLiteral("    "));
        p.drawText(16, y, text);
        y += 18;
        if (y > size.height())
            break;
    }

    const qreal d = size.width() * 0.56;
    // For 505 by 425 the globe is 282.8 wide, starts 111.1 from the left and 119 from the top, and
    // ends above the lower edge.
    const QRectF globe((size.width() - d) / 2, size.height() * 0.28, d, d);
    // Soft glow around the globe.
    QRadialGradient glow(globe.center(), d * 0.75);
    // The fade starts at 0.6 * 0.75 d = 0.45 d from the centre, just inside the globe's radius of
    // 0.5 d. The globe painted afterwards hides that start, and only the fading part shows around
    // it.
    glow.setColorAt(0.6, QColor(40, 110, 200, 70));
    glow.setColorAt(1.0, QColor(40, 110, 200, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(globe.adjusted(-d * 0.2, -d * 0.2, d * 0.2, d * 0.2));
    paintGlobe(p, globe, true);

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(58);
    title.setBold(true);
    title.setLetterSpacing(QFont::PercentageSpacing, 104);
    p.setFont(title);
    const QRect titleRect(0, 22, size.width(), 80);
    p.setPen(QColor(0, 0, 0, 160));
    // The shadow is the same text moved by 2 and 3 pixels. It goes first so that the gold
    // lettering covers it.
    p.drawText(titleRect.translated(2, 3), Qt::AlignCenter, QStringLiteral("Veltrano"));
    // The gradient uses picture coordinates, so it is tied to titleRect; moving the title without
    // it would shift the colours within the letters.
    QLinearGradient gold(0, titleRect.top(), 0, titleRect.bottom());
    gold.setColorAt(0.0, QColor(0xff, 0xf1, 0xc4));
    gold.setColorAt(1.0, QColor(0xe0, 0xa8, 0x3c));
    p.setPen(QPen(QBrush(gold), 1));
    p.drawText(titleRect, Qt::AlignCenter, QStringLiteral("Veltrano"));

    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(13);
    p.setFont(sub);
    p.setPen(QColor(170, 190, 220, 200));
    p.drawText(QRect(0, 92, size.width(), 20), Qt::AlignCenter,
               QStringLiteral("Der Editor für EventScripts Python"));
    p.end();
    return pix;
}

const QList<int> &iconSizes()
{
    // The build step and programIcon() both walk this list. A size added here is painted at
    // start-up until its picture is among the resources.
    static const QList<int> sizes = {16, 22, 32, 48, 64};
    return sizes;
}

QPixmap paintedIcon(int s)
{
    QPixmap pix(s, s);
    // The corners outside the disc must be transparent, and a new pixmap is not so by itself.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel of inset makes room for the rim: at 16 the globe runs from 0.5 to 15.5, and a
    // rim 1 wide reaches exactly from 0 to 16. Below 48 the coarser grid is used.
    paintGlobe(p, QRectF(0.5, 0.5, s - 1.0, s - 1.0), s >= 48);
    p.end();
    return pix;
}

// Expects an image with 32 bits per pixel, since width * 4 bytes are taken from a row whatever its
// format. The format is not stored; the reader has to name the same one.
bool writeRawPicture(const QString &file, const QImage &image)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // run leaves an existing picture as it was.
    QSaveFile raw(file);
    bool ok = raw.open(QIODevice::WriteOnly);
    // Stored in the machine's own byte order and read back the same way, so the building and the
    // running machine must agree on it.
    const quint32 header[2] = {quint32(image.width()), quint32(image.height())};
    ok = ok && raw.write(reinterpret_cast<const char *>(header), sizeof header) == sizeof header;
    for (int y = 0; ok && y < image.height(); ++y)
        ok = raw.write(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 4) == image.width() * 4;
    // A write that failed in the buffer shows only at the flush.
    ok = ok && raw.flush();
    return ok ? raw.commit() : (raw.cancelWriting(), false);
}

QImage rawPicture(const QString &resource, QImage::Format format)
{
    const QResource raw(resource);
    // Compressed data could not be used in place, and below 8 bytes there is no header to read.
    if (!raw.isValid() || raw.compressionAlgorithm() != QResource::NoCompression || raw.size() < 8)
        return {};
    const auto *header = reinterpret_cast<const quint32 *>(raw.data());
    // The size must match exactly: 16 by 16 needs 8 + 4 * 256 = 1032 bytes. The product is formed
    // in 64 bits, and the limit of 4096 keeps the int conversions below in range.
    if (header[0] == 0 || header[1] == 0 || header[0] > 4096 || header[1] > 4096
        || raw.size() != qint64(8 + 4 * qint64(header[0]) * header[1]))
        return {};
    // The resource is compiled in and outlives the image.
    return QImage(raw.data() + 8, int(header[0]), int(header[1]), int(header[0] * 4), format);
}

QIcon programIcon()
{
    // Built at the first call and shared afterwards. It makes pixmaps, so the QGuiApplication must
    // exist by then.
    static const QIcon icon = [] {
        QIcon i;
        for (const int s : iconSizes()) {
            const QImage raw = rawPicture(QStringLiteral(":/app/icon-%1.raw").arg(s),
                                          QImage::Format_ARGB32_Premultiplied);
            // A null image has the size 0 by 0 and fails this comparison, so a missing, damaged or
            // wrongly sized picture all lead to painting.
            i.addPixmap(raw.size() == QSize(s, s) ? QPixmap::fromImage(raw) : paintedIcon(s));
        }
        return i;
    }();
    return icon;
}

} // namespace artwork
