#include "framework/log_sink.h"
#include "framework/platform/audio_backend.h"
#include "framework/platform/audio_recorder.h"
#include "framework/platform/media_module.h"
#include "framework/platform/offline_tts_engine.h"
#include "framework/platform/stream_player.h"
#include "support/run_task.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdexcept>

namespace {

struct LogLine {
    QString tag;
    QString message;
    fw::LogSeverity level;
};

// Points the loader at `path` (empty: the module beside app.so) and collects its log lines; puts
// both back afterwards.
class MediaModuleTest : public ::testing::Test {
protected:
    void useModule(const QString &path)
    {
        if (path.isEmpty())
            qunsetenv("ZORVIK_MEDIA_MODULE");
        else
            qputenv("ZORVIK_MEDIA_MODULE", QFile::encodeName(path));
        fw::MediaModule::resetForTests();
    }

    void SetUp() override
    {
        fw::setTaggedLogWriter(
            [this](const QString &tag, const QString &message, const QString &, fw::LogSeverity level) {
                if (tag == QLatin1String("MediaModule"))
                    lines.push_back({ tag, message, level });
            });
    }

    void TearDown() override
    {
        fw::setTaggedLogWriter({});
        useModule({});
    }

    std::vector<LogLine> lines;
};

TEST_F(MediaModuleTest, AnUnusableModuleLeavesSilentFormsAndOneLogLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notALibrary = dir.filePath("media.so");
    QFile garbage(notALibrary);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not an ELF file");
    garbage.close();
    Dl_info info{};
    ASSERT_TRUE(::dladdr(reinterpret_cast<void *>(&fw::MediaModule::instance), &info));
    const QString appLibrary = QString::fromLocal8Bit(info.dli_fname);

    struct Case {
        const char *name;
        QString path;
        QString reason;
    };
    const Case cases[] = {
        { "missing", dir.filePath("absent/media.so"), QStringLiteral("找不到模块") },
        { "not a library", notALibrary, QStringLiteral("模块加载失败") },
        { "a library without the entry", appLibrary, QStringLiteral("模块不提供 zorvik_media_module") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        useModule(c.path);

        EXPECT_EQ(fw::AudioBackend::create()->name(), QStringLiteral("silent"));
        EXPECT_FALSE(fw::AudioRecorder::hasAudioInput());
        auto recorder = fw::AudioRecorder::create();
        EXPECT_FALSE(runTask(recorder->hasPermission()));
        EXPECT_THROW(runTask(recorder->start(fw::RecordConfig{}, dir.filePath("take.m4a"))), std::runtime_error);
        EXPECT_FALSE(runTask(recorder->stop()).has_value());
        auto player = fw::StreamPlayer::create(fw::StreamPlayer::Role::primary);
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
    EXPECT_EQ(fw::AudioBackend::create()->name(),
        fw::AudioBackend::hasAudioOutput() ? QStringLiteral("qt") : QStringLiteral("silent"));

    void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr) << "the module is mapped";
    auto entry = reinterpret_cast<ZorvikMediaEntry>(::dlsym(handle, ZORVIK_MEDIA_ENTRY));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(fw::MediaModule::version), module);
    EXPECT_EQ(entry(fw::MediaModule::version + 1), nullptr);
    ::dlclose(handle);
}

} // namespace
