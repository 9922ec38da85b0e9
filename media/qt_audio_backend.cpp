/*
 * Plays one source at a time through a QMediaPlayer and passes its state, position, duration,
 * errors and end on as AudioBackend signals. Local files and bytes in memory are given to the
 * player as devices, which it reads while playing, so the current device has to outlive its use as
 * the source. Sources that can be rejected up front make play() and playBytes() throw; later
 * trouble arrives through errorOccurred.
 */
#include "qt_audio_backend.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>

#include <stdexcept>

namespace fw {

QtAudioBackend::QtAudioBackend(QObject *parent) : AudioBackend(parent)
{
    m_player = new QMediaPlayer(this);
    m_output = new QAudioOutput(this);
    // A QMediaPlayer without an audio output plays silently.
    m_player->setAudioOutput(m_output);

    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        switch (state) {
        case QMediaPlayer::PlayingState:
            Q_EMIT stateChanged(PlayerState::playing);
            break;
        case QMediaPlayer::PausedState:
            Q_EMIT stateChanged(PlayerState::paused);
            break;
        case QMediaPlayer::StoppedState:
            Q_EMIT stateChanged(PlayerState::stopped);
            break;
        }
    });
    // The end is taken from the media status, because StoppedState also follows an explicit
    // stop().
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            Q_EMIT completed();
    });
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) { Q_EMIT durationChanged(ms); });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) { Q_EMIT positionChanged(ms); });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
        [this](QMediaPlayer::Error, const QString &text) { Q_EMIT errorOccurred(text); });
}

QtAudioBackend::~QtAudioBackend()
{
    // Stopped while the output and the source device still exist; QObject deletes these children
    // only after this body.
    m_player->stop();
}

void QtAudioBackend::play(const QUrl &source)
{
    // Both checks come before the current source is touched, so a bad address leaves running
    // playback as it was.
    if (source.isLocalFile() && !QFileInfo::exists(source.toLocalFile()))
        throw std::runtime_error("no such file: " + source.toLocalFile().toStdString());
    if (!source.isValid() || source.isEmpty())
        throw std::runtime_error("invalid source");
    QIODevice *previous = m_buffer;
    m_buffer = nullptr;
    if (source.isLocalFile()) {
        // A file goes in as a device: the pipelines have no file source (keepStreamsOnTheNetwork).
        auto *file = new QFile(source.toLocalFile(), this);
        if (!file->open(QIODevice::ReadOnly)) {
            delete file;
            throw std::runtime_error("cannot open: " + source.toLocalFile().toStdString());
        }
        m_player->setSourceDevice(file, source);
        m_buffer = file;
    } else {
        m_player->setSource(source);
    }
    // The old device goes only after the player has switched to the new source, since it may be
    // read until then.
    if (previous)
        previous->deleteLater();
    m_player->play();
}

void QtAudioBackend::playBytes(const QByteArray &data, const QString &mimeType)
{
    if (data.isEmpty())
        throw std::runtime_error("empty audio buffer");
    auto *buffer = new QBuffer(this);
    // The buffer keeps its own reference to the bytes, so the caller's array may go away after the
    // call.
    buffer->setData(data);
    buffer->open(QIODevice::ReadOnly);
    // The URL only carries the format hint for the demuxer.
    const QString suffix = mimeType.contains(QStringLiteral("wav")) ? QStringLiteral("wav") : QStringLiteral("mp3");
    // A type such as audio/x-wav gives memory.wav; one without "wav" in it, even an empty one,
    // gives memory.mp3.
    m_player->setSourceDevice(buffer, QUrl(QStringLiteral("memory.") + suffix));
    if (m_buffer)
        m_buffer->deleteLater();
    m_buffer = buffer;
    m_player->play();
}

void QtAudioBackend::pause()
{
    m_player->pause();
}

void QtAudioBackend::resume()
{
    // play() keeps the source: it goes on from a paused position, and after a stop it begins
    // again.
    m_player->play();
}

void QtAudioBackend::stop()
{
    m_player->stop();
}

void QtAudioBackend::setVolume(double volume)
{
    m_output->setVolume(float(volume));
}

double QtAudioBackend::volume() const
{
    return m_output->volume();
}

void QtAudioBackend::setPlaybackRate(double rate)
{
    m_player->setPlaybackRate(rate);
}

double QtAudioBackend::playbackRate() const
{
    return m_player->playbackRate();
}

qint64 QtAudioBackend::positionMs() const
{
    return m_player->position();
}

qint64 QtAudioBackend::durationMs() const
{
    return m_player->duration();
}

AudioBackend::PlayerState QtAudioBackend::state() const
{
    switch (m_player->playbackState()) {
    case QMediaPlayer::PlayingState:
        return PlayerState::playing;
    case QMediaPlayer::PausedState:
        return PlayerState::paused;
    case QMediaPlayer::StoppedState:
        break;
    }
    return PlayerState::stopped;
}

} // namespace fw
