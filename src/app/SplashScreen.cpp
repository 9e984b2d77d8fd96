#include "app/SplashScreen.h"

#include "app/Artwork.h"

#include <QGuiApplication>
#include <QImage>
#include <QResource>
#include <QPainter>
#include <QScreen>

TSplashScreen::TSplashScreen(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SplashScreen"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(kClientSize);
    // Painted at build time; painting it here would cost more than the rest
    // of the window creation it is meant to cover.
    const QResource raw(QStringLiteral(":/app/splash.raw"));
    const auto *header = reinterpret_cast<const quint32 *>(raw.data());
    if (raw.isValid() && raw.compressionAlgorithm() == QResource::NoCompression && raw.size() > 8
        && raw.size() == qint64(8 + 4 * header[0] * header[1])) {
        const QImage image(raw.data() + 8, int(header[0]), int(header[1]), int(header[0] * 4),
                           QImage::Format_RGB32);
        m_picture = QPixmap::fromImage(image);
    } else {
        m_picture = artwork::splash(kPictureSize);
    }
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TSplashScreen::showAndPaint()
{
    show();
    raise();
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TSplashScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
    m_painted = true;
}
