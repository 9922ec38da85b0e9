#pragma once

#include "framework/platform/stream_player.h"

#include <QString>
#include <QStringList>

#include <memory>

class QObject;

namespace fw {

class AudioBackend;
class AudioRecorder;
class OfflineTtsEngine;

/// What the media module (media.so beside app.so) gives the app: the Qt Multimedia players and
/// recorder and the espeak-ng voice. The module is loaded on first use, so that starting the app
/// maps neither library; without it, AudioBackend, AudioRecorder, StreamPlayer and
/// OfflineTtsEngine fall back to their silent forms, and one log line says why.
///
/// ZORVIK_MEDIA_MODULE names another module file.
class MediaModule {
public:
    /// Raised whenever this interface changes: a module of another version is refused.
    static constexpr int version = 1;

    virtual ~MediaModule() = default;

    /// The descriptions of the system's audio outputs, the default one first; empty when none.
    virtual QStringList audioOutputs() = 0;
    virtual bool hasAudioInput() = 0;
    /// Only called while the system has an audio output (a Qt output without one crashes).
    virtual std::unique_ptr<AudioBackend> createAudioBackend(QObject *parent) = 0;
    virtual std::unique_ptr<AudioRecorder> createAudioRecorder(QObject *parent) = 0;
    virtual std::unique_ptr<StreamPlayer> createStreamPlayer(StreamPlayer::Role role, QObject *parent) = 0;
    /// Loads the synthesiser's data once; throws std::runtime_error on failure. Thread-safe.
    virtual void initSpeech() = 0;
    virtual bool speechInitialized() = 0;
    /// A voice for "ru" or "zh…"; throws std::runtime_error before initSpeech succeeded.
    virtual std::unique_ptr<OfflineTtsEngine> createVoice(const QString &language) = 0;

    /// The module, loaded on the first call; null when it cannot be loaded (logged once).
    /// Thread-safe.
    static MediaModule *instance();
    /// The module when already loaded; never loads it.
    static MediaModule *loaded();
    /// Where the module is looked for.
    static QString modulePath();
    /// Forgets the last attempt, so that the next instance() looks again (tests). A module once
    /// loaded stays mapped.
    static void resetForTests();
};

} // namespace fw

/// The module's one exported entry: its interface for `version`, or null for another version.
#define ZORVIK_MEDIA_ENTRY "zorvik_media_module"
using ZorvikMediaEntry = fw::MediaModule *(*)(int version);
