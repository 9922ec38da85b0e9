#include "framework/platform/audio_recorder.h"
#include "framework/platform/microphone_permission.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <QCoreApplication>

namespace {

// scripts/test starts a PulseAudio server with a null source and names its socket here.
void pointAtTestSoundServer()
{
    const QByteArray server = qgetenv("ZORVIK_TEST_PULSE_SERVER");
    if (!server.isEmpty())
        qputenv("PULSE_SERVER", server);
}

TEST(MicrophonePermissionTest, DesktopAnswersByTheInputDevices)
{
    fw::MicrophonePermission &permission = fw::MicrophonePermission::instance();
    const auto expected = fw::AudioRecorder::hasAudioInput() ? fw::MicrophonePermission::Status::granted
                                                             : fw::MicrophonePermission::Status::denied;
    EXPECT_EQ(permission.status(), expected);
    EXPECT_EQ(testsupport::runTask(permission.request()), expected);
    EXPECT_FALSE(permission.openAppSettings());
}

TEST(AudioRecorderTest, WithoutInputNothingStartsAndStopIsEmpty)
{
    if (fw::AudioRecorder::hasAudioInput())
        GTEST_SKIP() << "this machine has an audio input";
    std::unique_ptr<fw::AudioRecorder> recorder = fw::AudioRecorder::create();
    EXPECT_FALSE(testsupport::runTask(recorder->hasPermission()));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.m4a"));
    EXPECT_THROW(testsupport::runTask(recorder->start(fw::RecordConfig{}, path)), std::runtime_error);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(testsupport::runTask(recorder->stop()));
    EXPECT_FALSE(QFile::exists(path));
}

// Records a second of the null source into an AAC file.
TEST(AudioRecorderSmokeTest, RecordsAnM4aOnTheTestSoundServer)
{
    pointAtTestSoundServer();
    if (!fw::AudioRecorder::hasAudioInput())
        GTEST_SKIP() << "no audio input (scripts/test starts a PulseAudio null source when pulseaudio is installed)";
    std::unique_ptr<fw::AudioRecorder> recorder = fw::AudioRecorder::create();
    ASSERT_TRUE(testsupport::runTask(recorder->hasPermission()));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pronunciation_smoke.m4a"));
    testsupport::runTask(recorder->start(fw::RecordConfig{}, path));
    QElapsedTimer timer;
    timer.start();
    // The encoder needs a while before its first frame reaches the file; a short take on a busy
    // machine ends with an empty track.
    while (timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    EXPECT_TRUE(recorder->isRecording());
    const std::optional<QString> file = testsupport::runTask(recorder->stop(), 10000);
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, path);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    // A finished MPEG-4 file: its "ftyp" box first, and the "moov" index written at the stop.
    EXPECT_EQ(bytes.mid(4, 4), QByteArray("ftyp"));
    EXPECT_TRUE(bytes.contains("moov"));
    EXPECT_TRUE(bytes.contains("mp4a")) << QString::fromLatin1(bytes.left(800))
                                               .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")),
                                                   QStringLiteral("."))
                                               .toStdString();
    EXPECT_FALSE(recorder->isRecording());
}

} // namespace
