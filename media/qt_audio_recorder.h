#pragma once

#include "framework/platform/audio_recorder.h"

class QAudioInput;
class QMediaCaptureSession;
class QMediaRecorder;

namespace fw {

/// AudioRecorder on QMediaRecorder. The capture session is built per recording and torn down
/// after it, so the microphone is open only while recording.
class QtAudioRecorder : public AudioRecorder {
    Q_OBJECT
public:
    /// Longest wait for the recorder to finish its file after stop.
    static constexpr int stopTimeoutMs = 5000;

    explicit QtAudioRecorder(QObject *parent = nullptr);
    ~QtAudioRecorder() override;

    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<> start(RecordConfig config, QString path) override;
    QCoro::Task<std::optional<QString>> stop() override;
    void dispose() override;
    bool isRecording() const override;

private:
    void release();

    QMediaCaptureSession *m_session = nullptr;
    QAudioInput *m_input = nullptr;
    QMediaRecorder *m_recorder = nullptr;
    QString m_path;
    QString m_lastError;
};

} // namespace fw
