#pragma once

#include "framework/platform/audio_recorder.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

namespace fw {

/// A recorder whose outcome tests set: `stop` writes `fileBytes` to the recording's path (unless
/// `produceFile` is off) and answers it. Install it with `installFakeAudioRecorder`.
class FakeAudioRecorder : public AudioRecorder {
    Q_OBJECT
public:
    using AudioRecorder::AudioRecorder;

    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<> start(RecordConfig config, QString path) override;
    QCoro::Task<std::optional<QString>> stop() override;
    void dispose() override;
    bool isRecording() const override { return m_recording; }

    bool permission = true;
    /// Non-empty: `start` throws it.
    QString startFailure;
    /// Non-empty: `stop` throws it.
    QString stopFailure;
    bool produceFile = true;
    QByteArray fileBytes = QByteArray(2048, 'a');

    QList<QString> startedPaths;
    RecordConfig lastConfig;
    int stopCalls = 0;
    bool disposed = false;

private:
    bool m_recording = false;
    QString m_path;
};

/// Makes AudioRecorder::create build fakes until the returned guard is reset; `latest` is the
/// last one built.
struct FakeAudioRecorderInstaller {
    FakeAudioRecorderInstaller();
    ~FakeAudioRecorderInstaller();
    QPointer<FakeAudioRecorder> latest;
    /// Applied to every new fake before it is handed out.
    std::function<void(FakeAudioRecorder &)> configure;
};

} // namespace fw
