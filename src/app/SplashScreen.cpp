#include "app/SplashScreen.h"

#include "app/Artwork.h"

#include <QGuiApplication>
#include <QImage>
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
    const QImage image = artwork::rawPicture(QStringLiteral(":/app/splash.raw"), QImage::Format_RGB32);
    m_picture = image.isNull() ? artwork::splash(kPictureSize) : QPixmap::fromImage(image);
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
