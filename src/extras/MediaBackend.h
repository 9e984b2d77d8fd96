#pragma once

#include <QObject>
#include <QUrl>

// The player's sound back end as the program sees it. The implementation,
// over Qt Multimedia, lives in a module of its own that is loaded when the
// first file is played: the media libraries (GStreamer, the sound server's
// client, the codecs) would otherwise cost every start-up, and most sessions
// never play music.
//
// The states and signals follow QMediaPlayer's, value for value.
class MediaBackend : public QObject
{
    Q_OBJECT
public:
    enum MediaStatus {
        NoMedia,
        LoadingMedia,
        LoadedMedia,
        StalledMedia,
        BufferingMedia,
        BufferedMedia,
        EndOfMedia,
        InvalidMedia
    };
    Q_ENUM(MediaStatus)
    enum PlaybackState { StoppedState, PlayingState, PausedState };
    Q_ENUM(PlaybackState)

    using QObject::QObject;

    virtual QUrl source() const = 0;
    virtual void setSource(const QUrl &source) = 0;
    virtual MediaStatus mediaStatus() const = 0;
    virtual PlaybackState playbackState() const = 0;
    virtual bool isSeekable() const = 0;
    virtual qint64 duration() const = 0;
    virtual qint64 position() const = 0;
    virtual void setPosition(qint64 position) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;

signals:
    void sourceChanged(const QUrl &source);
    void mediaStatusChanged(MediaBackend::MediaStatus status);
    void playbackStateChanged(MediaBackend::PlaybackState state);
    void seekableChanged(bool seekable);
    // The back end's own description of what went wrong; may be empty.
    void errorOccurred(const QString &text);
};

namespace media {

// Loads the media module on first use and makes a back end owned by
// `parent`. Throws Failure, with a message for the user, when the module
// cannot be loaded.
MediaBackend *createBackend(QObject *parent);

// The module file to load; empty restores the one in the program's private
// folder. Tests point it elsewhere.
void setModuleFile(const QString &path);

} // namespace media
