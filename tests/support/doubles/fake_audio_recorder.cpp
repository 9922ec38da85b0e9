/*
 * Recording is just a flag and a path until stop writes the preset bytes there. The installer
 * routes recorder creation to these fakes and clears the factory when it is destroyed.
 */
#include "support/doubles/fake_audio_recorder.h"

#include <QFile>

#include <stdexcept>

namespace fw {

QCoro::Task<bool> FakeAudioRecorder::hasPermission()
{
    co_return permission;
}

QCoro::Task<> FakeAudioRecorder::start(RecordConfig config, QString path)
{
    // Thrown inside a coroutine, so it reaches the caller on awaiting the task; no path or config
    // is recorded.
    if (!startFailure.isEmpty())
        throw std::runtime_error(startFailure.toStdString());
    lastConfig = config;
    startedPaths.append(path);
    m_path = path;
    m_recording = true;
    co_return;
}

QCoro::Task<std::optional<QString>> FakeAudioRecorder::stop()
{
    ++stopCalls;
    // A failing stop is counted but leaves the recording running.
    if (!stopFailure.isEmpty())
        throw std::runtime_error(stopFailure.toStdString());
    const bool was = m_recording;
    m_recording = false;
    // A stop without a start answers nullopt and touches no file.
    if (!was || !produceFile)
        co_return std::nullopt;
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(fileBytes) != fileBytes.size())
        co_return std::nullopt;
    co_return m_path;
}

void FakeAudioRecorder::dispose()
{
    disposed = true;
    m_recording = false;
}

FakeAudioRecorderInstaller::FakeAudioRecorderInstaller()
{
    AudioRecorder::setFactory([this](QObject *parent) {
        auto fake = std::make_unique<FakeAudioRecorder>(parent);
        if (configure)
            configure(*fake);
        // Set after configure has run; the QPointer turns null once the recorder is deleted.
        latest = fake.get();
        return fake;
    });
}

FakeAudioRecorderInstaller::~FakeAudioRecorderInstaller()
{
    AudioRecorder::setFactory({});
}

} // namespace fw
