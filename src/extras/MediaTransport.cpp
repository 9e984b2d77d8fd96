#include "extras/MediaTransport.h"

#include "extras/MediaBackend.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>

namespace {

struct ButtonLook {
    const char *name;
    const char *tip;
    QStyle::StandardPixmap icon; // SP_CustomBase: drawn below
};

constexpr ButtonLook kLooks[MediaTransport::kButtonCount] = {
    {"btPlay", "Abspielen", QStyle::SP_MediaPlay},
    {"btPause", "Pause", QStyle::SP_MediaPause},
    {"btStop", "Stopp", QStyle::SP_MediaStop},
    {"btNext", "Zum Ende", QStyle::SP_MediaSkipForward},
    {"btPrev", "Zum Anfang", QStyle::SP_MediaSkipBackward},
    {"btStep", "Schritt vor", QStyle::SP_MediaSeekForward},
    {"btBack", "Schritt zurück", QStyle::SP_MediaSeekBackward},
    {"btRecord", "Aufnehmen", QStyle::SP_CustomBase},
    {"btEject", "Auswerfen", QStyle::SP_CustomBase},
};

// The style has no record or eject symbol.
QIcon drawnIcon(MediaTransport::Button which)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (which == MediaTransport::Record) {
        painter.setBrush(QColor(200, 30, 30));
        painter.drawEllipse(QRectF(3, 3, 10, 10));
    } else {
        painter.setBrush(QColor(40, 40, 40));
        QPainterPath triangle;
        triangle.moveTo(8, 2);
        triangle.lineTo(14, 9);
        triangle.lineTo(2, 9);
        triangle.closeSubpath();
        painter.drawPath(triangle);
        painter.drawRect(QRectF(2, 11, 12, 3));
    }
    return QIcon(pixmap);
}

bool hasOpenFile(const MediaBackend *player)
{
    switch (player->mediaStatus()) {
    case MediaBackend::LoadedMedia:
    case MediaBackend::StalledMedia:
    case MediaBackend::BufferingMedia:
    case MediaBackend::BufferedMedia:
    case MediaBackend::EndOfMedia:
        return true;
    case MediaBackend::NoMedia:
    case MediaBackend::LoadingMedia:
    case MediaBackend::InvalidMedia:
        break;
    }
    return false;
}

} // namespace

MediaTransport::MediaTransport(MediaBackend *player, QWidget *parent)
    : QWidget(parent), m_player(player)
{
    setObjectName(QStringLiteral("MediaPlayer1"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < kButtonCount; ++i) {
        const auto which = static_cast<Button>(i);
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(kLooks[i].name));
        button->setToolTip(QString::fromUtf8(kLooks[i].tip));
        button->setAccessibleName(button->toolTip()); // a picture only: the name is for screen readers
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(button, &QToolButton::clicked, this, [this, which] { press(which); });
        row->addWidget(button);
        m_buttons[i] = button;
    }

    setPlayer(player);
}

void MediaTransport::showEvent(QShowEvent *event)
{
    // The style's media icons come from the desktop's icon theme, whose first
    // lookup costs more at start-up than the whole player window: the icons
    // are set when the bar is first shown.
    if (!m_hasIcons) {
        m_hasIcons = true;
        for (int i = 0; i < kButtonCount; ++i) {
            m_buttons[i]->setIcon(kLooks[i].icon == QStyle::SP_CustomBase ? drawnIcon(static_cast<Button>(i))
                                                                         : style()->standardIcon(kLooks[i].icon));
        }
    }
    QWidget::showEvent(event);
}

void MediaTransport::setPlayer(MediaBackend *player)
{
    m_player = player;
    if (m_player) {
        connect(m_player, &MediaBackend::mediaStatusChanged, this, &MediaTransport::updateButtons);
        connect(m_player, &MediaBackend::playbackStateChanged, this, &MediaTransport::updateButtons);
        connect(m_player, &MediaBackend::seekableChanged, this, &MediaTransport::updateButtons);
    }
    updateButtons();
}

void MediaTransport::press(Button which)
{
    const qint64 length = m_player->duration();
    const qint64 step = length / kStepsPerFile;
    switch (which) {
    case Play:
        m_player->play();
        break;
    case Pause:
        m_player->pause();
        break;
    case Stop:
        m_player->stop();
        break;
    case Next:
        // Waits at the end of the file; pressing play from there finishes it.
        m_player->pause();
        m_player->setPosition(length);
        break;
    case Prev:
        m_player->setPosition(0);
        break;
    case Step:
        m_player->setPosition(qMin(length, m_player->position() + step));
        break;
    case Back:
        m_player->setPosition(qMax<qint64>(0, m_player->position() - step));
        break;
    case Record:
    case Eject:
        // A file on disk can neither be recorded into nor ejected; the
        // buttons stay disabled.
        break;
    }
}

void MediaTransport::updateButtons()
{
    if (!m_player) { // nothing played yet: nothing open
        for (QToolButton *b : m_buttons)
            b->setEnabled(false);
        return;
    }
    const bool open = hasOpenFile(m_player);
    const auto state = m_player->playbackState();
    const bool seekable = open && m_player->isSeekable();
    m_buttons[Play]->setEnabled(open && state != MediaBackend::PlayingState);
    m_buttons[Pause]->setEnabled(open && state == MediaBackend::PlayingState);
    m_buttons[Stop]->setEnabled(open && state != MediaBackend::StoppedState);
    m_buttons[Next]->setEnabled(seekable);
    m_buttons[Prev]->setEnabled(seekable);
    m_buttons[Step]->setEnabled(seekable);
    m_buttons[Back]->setEnabled(seekable);
    m_buttons[Record]->setEnabled(false);
    m_buttons[Eject]->setEnabled(false);
}
