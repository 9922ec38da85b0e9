/*
 * Records the default audio input as AAC in an MPEG-4 file, one recording at a time. start()
 * builds the session, input and recorder, stop() waits for the file to be finished and returns its
 * path, and release() takes the three objects down. A set m_recorder marks a recording as present,
 * so start() refuses to run until it has been released.
 */
#include "qt_audio_recorder.h"

#include "framework/log_sink.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QFileInfo>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <QCoroSignal>

#include <chrono>
#include <stdexcept>

namespace fw {

namespace {
void recorderLog(const QString &message, LogSeverity level = LogSeverity::info)
{
    taggedLog(QStringLiteral("AudioRecorder"), message, {}, level);
}
} // namespace

QtAudioRecorder::QtAudioRecorder(QObject *parent) : AudioRecorder(parent)
{
}

QtAudioRecorder::~QtAudioRecorder()
{
    release();
}

QCoro::Task<bool> QtAudioRecorder::hasPermission()
{
    // Nothing is awaited here; the answer is simply whether there is an audio input.
    co_return hasAudioInput();
}

bool QtAudioRecorder::isRecording() const
{
    return m_recorder && m_recorder->recorderState() == QMediaRecorder::RecordingState;
}

QCoro::Task<> QtAudioRecorder::start(RecordConfig config, QString path)
{
    if (m_recorder)
        throw std::runtime_error("A recording is already running");
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    if (inputs.isEmpty())
        throw std::runtime_error("No microphone: the system has no audio input");
    m_session = new QMediaCaptureSession(this);
    m_input = new QAudioInput(QMediaDevices::defaultAudioInput(), this);
    m_recorder = new QMediaRecorder(this);
    m_session->setAudioInput(m_input);
    m_session->setRecorder(m_recorder);
    QMediaFormat format(QMediaFormat::FileFormat::Mpeg4Audio);
    format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    m_recorder->setMediaFormat(format);
    m_recorder->setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
    m_recorder->setAudioBitRate(config.bitRate);
    m_recorder->setAudioSampleRate(config.sampleRate);
    m_recorder->setAudioChannelCount(config.numChannels);
    m_recorder->setOutputLocation(QUrl::fromLocalFile(path));
    m_path = path;
    // Cleared so that the warning in stop() can't quote the error of an earlier recording.
    m_lastError.clear();
    connect(m_recorder, &QMediaRecorder::errorOccurred, this, [this](QMediaRecorder::Error, const QString &text) {
        m_lastError = text;
        recorderLog(QStringLiteral("录音出错: ") + text, LogSeverity::error);
    });
    m_recorder->record();
    // record() returns no result, so an immediate failure is read from error(). Without release()
    // here m_recorder would stay set and block the next start().
    if (m_recorder->error() != QMediaRecorder::NoError) {
        const QString text = m_recorder->errorString();
        release();
        throw std::runtime_error(("Recording could not start: " + text).toStdString());
    }
    recorderLog(QStringLiteral("开始录音: %1 (%2)").arg(path, inputs.first().description()));
    co_return;
}

QCoro::Task<std::optional<QString>> QtAudioRecorder::stop()
{
    if (!m_recorder)
        co_return std::nullopt;
    // dispose() may release the recorder while this coroutine is suspended; the QPointer turns
    // null once the object is gone, and the loop checks it before use.
    QPointer<QMediaRecorder> recorder = m_recorder;
    if (recorder->recorderState() != QMediaRecorder::StoppedState) {
        recorder->stop();
        // The file is complete only once the recorder reports it stopped.
        while (recorder && recorder->recorderState() != QMediaRecorder::StoppedState) {
            auto changed = qCoro(
                recorder.data(), &QMediaRecorder::recorderStateChanged, std::chrono::milliseconds(stopTimeoutMs));
            // A state change need not be the stop, so the loop tests again. If no signal comes
            // within 5000 ms the result is empty, and the file is judged as it stands.
            const auto state = co_await std::move(changed);
            if (!state)
                break;
        }
    }
    // Copied first, because release() clears m_path.
    const QString path = m_path;
    release();
    const QFileInfo file(path);
    if (!file.exists() || file.size() == 0) {
        recorderLog(QStringLiteral("录音未生成文件: ") + m_lastError, LogSeverity::warn);
        co_return std::nullopt;
    }
    co_return path;
}

void QtAudioRecorder::dispose()
{
    // Doesn't wait for the recorder as stop() does, so the file can't be relied on to be complete.
    if (m_recorder && m_recorder->recorderState() != QMediaRecorder::StoppedState)
        m_recorder->stop();
    release();
}

void QtAudioRecorder::release()
{
    // Deleted later: a state signal of the recorder may still be on its way.
    if (m_recorder)
        m_recorder->deleteLater();
    if (m_input)
        m_input->deleteLater();
    if (m_session)
        m_session->deleteLater();
    // Cleared at once, though the objects live until the event loop deletes them: this lets the
    // next start() go ahead and makes a second release() do nothing.
    m_recorder = nullptr;
    m_input = nullptr;
    m_session = nullptr;
    m_path.clear();
}

} // namespace fw
