#include "framework/log_sink.h"
#include "framework/platform/audio_backend.h"
#include "framework/platform/audio_recorder.h"
#include "framework/platform/media_module.h"
#include "framework/platform/offline_tts_engine.h"
#include "framework/platform/stream_player.h"
#include "module_loader_fixture.h"
#include "support/run_task.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdexcept>

namespace {

class MediaModuleTest : public testsupport::ModuleLoaderFixture<fw::MediaModule> {
protected:
    MediaModuleTest() : ModuleLoaderFixture("ZORVIK_MEDIA_MODULE", "MediaModule") { }
};

TEST_F(MediaModuleTest, AnUnusableModuleLeavesSilentFormsAndOneLogLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto cases = testsupport::unusableModules(dir, QStringLiteral("media.so"),
        QStringLiteral("zorvik_media_module"), reinterpret_cast<const void *>(&fw::MediaModule::instance));
    for (const testsupport::UnusableModule &c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        // The reset makes the first call below a fresh attempt, and the later ones meet its
        // remembered failure.
        useModule(c.path);

        EXPECT_EQ(fw::AudioBackend::create()->name(), QStringLiteral("silent"));
        EXPECT_FALSE(fw::AudioRecorder::hasAudioInput());
        // create still gives an object to call: it denies permission, throws on start and has no
        // file to return from stop.
        auto recorder = fw::AudioRecorder::create();
        EXPECT_FALSE(runTask(recorder->hasPermission()));
        EXPECT_THROW(runTask(recorder->start(fw::RecordConfig{}, dir.filePath("take.m4a"))), std::runtime_error);
        EXPECT_FALSE(runTask(recorder->stop()).has_value());
        auto player = fw::StreamPlayer::create(fw::StreamPlayer::Role::primary);
        // Written out instead of EXPECT_THROW because the kind matters: missingBackend shows that
        // the start failed for want of the module, not because the address could not be reached.
        try {
            runTask(player->start(QUrl(QStringLiteral("http://127.0.0.1:1/live.mp3"))));
            ADD_FAILURE() << "a start without the module succeeded";
        } catch (const fw::StreamPlayerError &error) {
            EXPECT_EQ(error.kind, fw::StreamPlayer::ErrorKind::missingBackend);
        }
        EXPECT_THROW(fw::OfflineTtsEngine::initBindings(), std::runtime_error);
        EXPECT_FALSE(fw::OfflineTtsEngine::bindingsInitialized());
        EXPECT_EQ(fw::MediaModule::loaded(), nullptr);

        ASSERT_EQ(lines.size(), 1u) << "one line however often the module is asked for";
        EXPECT_EQ(lines[0].level, fw::LogSeverity::warn);
        EXPECT_TRUE(lines[0].message.contains(c.reason)) << lines[0].message.toStdString();
        EXPECT_TRUE(lines[0].message.contains(c.path)) << lines[0].message.toStdString();
    }
}

TEST_F(MediaModuleTest, TheModuleBesideAppIsLoadedOnceAndRefusesAnotherVersion)
{
    useModule({});
    EXPECT_EQ(fw::MediaModule::loaded(), nullptr) << "asking whether it is loaded loads nothing";
    const QString path = fw::MediaModule::modulePath();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("media.so"));

    fw::MediaModule *module = fw::MediaModule::instance();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(fw::MediaModule::instance(), module);
    EXPECT_EQ(fw::MediaModule::loaded(), module);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, fw::LogSeverity::info);
    EXPECT_TRUE(lines[0].message.contains(path)) << lines[0].message.toStdString();

    // The real forms come from the module now.
    EXPECT_EQ(fw::StreamPlayer::create(fw::StreamPlayer::Role::primary)->name(), QStringLiteral("qt"));
    // The module alone does not decide this one: without an audio output the silent backend is
    // chosen even though the module is loaded.
    EXPECT_EQ(fw::AudioBackend::create()->name(),
        fw::AudioBackend::hasAudioOutput() ? QStringLiteral("qt") : QStringLiteral("silent"));

    // With RTLD_NOLOAD, dlopen succeeds only if the module is already mapped, so the check cannot
    // load it by itself.
    void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr) << "the module is mapped";
    auto entry = reinterpret_cast<ZorvikMediaEntry>(::dlsym(handle, ZORVIK_MEDIA_ENTRY));
    ASSERT_NE(entry, nullptr);
    // The loader's own version yields the object it already holds; the next version yields null.
    EXPECT_EQ(entry(fw::MediaModule::version), module);
    EXPECT_EQ(entry(fw::MediaModule::version + 1), nullptr);
    ::dlclose(handle);
}

} // namespace
