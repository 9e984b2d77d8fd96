// The player's back end over Qt Multimedia, built as a module of its own so
// that the program links none of the media libraries; see MediaBackend.h.
#include "extras/MediaBackend.h"

#include <QAudioOutput>
#include <QMediaPlayer>

namespace {

class QtMediaBackend final : public MediaBackend
{
public:
    // Player and output are children, so they go only after the back end's
    // connections are cut and report nothing into a half-destroyed object.
    explicit QtMediaBackend(QObject *parent)
        : MediaBackend(parent), m_player(new QMediaPlayer(this)), m_output(new QAudioOutput(this))
    {
        m_player->setAudioOutput(m_output);
        connect(m_player, &QMediaPlayer::sourceChanged, this, &MediaBackend::sourceChanged);
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
                [this](QMediaPlayer::MediaStatus status) { emit mediaStatusChanged(MediaStatus(status)); });
        connect(m_player, &QMediaPlayer::playbackStateChanged, this,
                [this](QMediaPlayer::PlaybackState state) { emit playbackStateChanged(PlaybackState(state)); });
        connect(m_player, &QMediaPlayer::seekableChanged, this, &MediaBackend::seekableChanged);
        connect(m_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString &text) { emit errorOccurred(text); });
    }

    QUrl source() const override { return m_player->source(); }
    void setSource(const QUrl &source) override { m_player->setSource(source); }
    MediaStatus mediaStatus() const override { return MediaStatus(m_player->mediaStatus()); }
    PlaybackState playbackState() const override { return PlaybackState(m_player->playbackState()); }
    bool isSeekable() const override { return m_player->isSeekable(); }
    qint64 duration() const override { return m_player->duration(); }
    qint64 position() const override { return m_player->position(); }
    void setPosition(qint64 position) override { m_player->setPosition(position); }
    void play() override { m_player->play(); }
    void pause() override { m_player->pause(); }
    void stop() override { m_player->stop(); }

private:
    QMediaPlayer *m_player;
    QAudioOutput *m_output;
};

// The program's states are QMediaPlayer's, value for value.
#define SAME_VALUE(ours, theirs) static_assert(int(MediaBackend::ours) == int(QMediaPlayer::theirs))
SAME_VALUE(NoMedia, NoMedia);
SAME_VALUE(LoadingMedia, LoadingMedia);
SAME_VALUE(LoadedMedia, LoadedMedia);
SAME_VALUE(StalledMedia, StalledMedia);
SAME_VALUE(BufferingMedia, BufferingMedia);
SAME_VALUE(BufferedMedia, BufferedMedia);
SAME_VALUE(EndOfMedia, EndOfMedia);
SAME_VALUE(InvalidMedia, InvalidMedia);
SAME_VALUE(StoppedState, StoppedState);
SAME_VALUE(PlayingState, PlayingState);
SAME_VALUE(PausedState, PausedState);
#undef SAME_VALUE

} // namespace

extern "C" Q_DECL_EXPORT MediaBackend *veltranoCreateMediaBackend(QObject *parent)
{
    return new QtMediaBackend(parent);
}
