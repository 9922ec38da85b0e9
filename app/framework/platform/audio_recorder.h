#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace fw {

/// How a recording is encoded. The encoder is always AAC-LC in an MPEG-4 audio file (".m4a").
struct RecordConfig {
    int bitRate = 128000;
    int sampleRate = 44100;
    int numChannels = 2;
    /// Asked for off; the desktop capture applies none of these filters in any case.
    bool autoGain = false;
    bool echoCancel = false;
    bool noiseSuppress = false;
};

/// The platform's microphone recorder: one recording at a time into a file.
///
/// `create` builds the Qt Multimedia recorder of the media module (QMediaRecorder on the default
/// audio input; without the module, a recorder that never starts); its Qt objects are made only
/// when a recording starts and only while the system has an audio input, so a machine without a
/// microphone never opens a capture device.
class AudioRecorder : public QObject {
    Q_OBJECT
public:
    explicit AudioRecorder(QObject *parent = nullptr) : QObject(parent) { }
    ~AudioRecorder() override = default;

    /// Whether recording may start now (an input device exists).
    virtual QCoro::Task<bool> hasPermission() = 0;
    /// Starts recording into `path`. Throws std::runtime_error when it cannot start (no input, an
    /// encoder missing, a recording already running).
    virtual QCoro::Task<> start(RecordConfig config, QString path) = 0;
    /// Ends the recording; the path of the finished file, or none when no file came out.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
    /// Stops without waiting and releases the device; the recorder is not used afterwards.
    virtual void dispose() = 0;
    virtual bool isRecording() const = 0;

    /// A new recorder of the kind the process uses (or of the installed factory).
    static std::unique_ptr<AudioRecorder> create(QObject *parent = nullptr);
    /// Replaces what `create` builds (tests); an empty factory restores the Qt recorder.
    static void setFactory(std::function<std::unique_ptr<AudioRecorder>(QObject *parent)> factory);
    /// Whether the system lists an audio input right now.
    static bool hasAudioInput();
};

} // namespace fw
