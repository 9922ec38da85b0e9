#include "framework/log_sink.h"
#include "framework/platform/formats_module.h"
#include "module_loader_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

class FormatsModuleTest : public testsupport::ModuleLoaderFixture<fw::FormatsModule> {
protected:
    FormatsModuleTest() : ModuleLoaderFixture("ZORVIK_FORMATS_MODULE", "FormatsModule") { }
};

TEST_F(FormatsModuleTest, AnUnusableModuleIsRefusedWithOneLogLineNamingWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto cases = testsupport::unusableModules(dir, QStringLiteral("formats.so"),
        QStringLiteral("zorvik_formats_module"), reinterpret_cast<const void *>(&fw::FormatsModule::instance));
    for (const testsupport::UnusableModule &c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        useModule(c.path);
        EXPECT_EQ(fw::FormatsModule::modulePath(), c.path);
        EXPECT_EQ(fw::FormatsModule::instance(), nullptr);
        EXPECT_EQ(fw::FormatsModule::instance(), nullptr);
        EXPECT_EQ(fw::FormatsModule::loaded(), nullptr);

        ASSERT_EQ(lines.size(), 1u) << "one line however often the module is asked for";
        EXPECT_EQ(lines[0].level, fw::LogSeverity::warn);
        EXPECT_TRUE(lines[0].message.contains(c.reason)) << lines[0].message.toStdString();
        EXPECT_TRUE(lines[0].message.contains(c.path)) << lines[0].message.toStdString();
    }
}

TEST_F(FormatsModuleTest, TheModuleBesideAppIsLoadedOnceAndRefusesAnotherVersion)
{
    useModule({});
    EXPECT_EQ(fw::FormatsModule::loaded(), nullptr) << "asking whether it is loaded loads nothing";
    const QString path = fw::FormatsModule::modulePath();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("formats.so"));

    fw::FormatsModule *module = fw::FormatsModule::instance();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(fw::FormatsModule::instance(), module);
    EXPECT_EQ(fw::FormatsModule::loaded(), module);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, fw::LogSeverity::info);
    EXPECT_TRUE(lines[0].message.contains(path)) << lines[0].message.toStdString();

    void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr) << "the module is mapped";
    auto entry = reinterpret_cast<ZorvikFormatsEntry>(::dlsym(handle, ZORVIK_FORMATS_ENTRY));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(fw::FormatsModule::version), module);
    EXPECT_EQ(entry(fw::FormatsModule::version + 1), nullptr);
    ::dlclose(handle);
}

// The bounds EpubArchive builds on: the directory stops at its cap and an entry at its own.
TEST_F(FormatsModuleTest, AZipIsReadBackWithinTheCapsItIsGiven)
{
    fw::FormatsModule *module = fw::FormatsModule::instance();
    ASSERT_NE(module, nullptr);
    const QList<QPair<QString, QByteArray>> written{ { QStringLiteral("目录/第1页.txt"), QByteArray(1000, 'a') },
        { QStringLiteral("b.txt"), QByteArray("bee") } };
    QByteArray zip;
    QString error;
    ASSERT_TRUE(module->writeZip(written, &zip, &error)) << error.toStdString();

    int code = 0;
    std::unique_ptr<fw::ZipReader> reader = module->openZip(zip, &code);
    ASSERT_NE(reader, nullptr) << code;
    const fw::ZipListing all = reader->list(10);
    EXPECT_EQ(all.end, fw::ZipListing::End::complete);
    ASSERT_EQ(all.entries.size(), 2);
    EXPECT_EQ(all.entries[0].name, written[0].first);
    EXPECT_EQ(all.entries[0].size, 1000);
    EXPECT_EQ(all.entries[0].mode, 0644);
    EXPECT_FALSE(all.entries[0].encrypted);
    const fw::ZipListing capped = reader->list(1);
    EXPECT_EQ(capped.end, fw::ZipListing::End::tooManyEntries);
    EXPECT_EQ(capped.entries.size(), 1);

    struct Case {
        const char *name;
        QString entry;
        qint64 cap;
        fw::ZipRead::Status status;
    };
    const Case cases[] = {
        { "whole", written[0].first, 1000, fw::ZipRead::Status::ok },
        { "a byte past the cap", written[0].first, 999, fw::ZipRead::Status::tooLarge },
        { "no such entry", QStringLiteral("c.txt"), 1000, fw::ZipRead::Status::missing },
        { "names are case-sensitive", QStringLiteral("B.TXT"), 1000, fw::ZipRead::Status::missing },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fw::ZipRead read = reader->read(c.entry, c.cap);
        EXPECT_EQ(read.status, c.status);
        if (c.status == fw::ZipRead::Status::ok)
            EXPECT_EQ(read.bytes, written[0].second);
    }

    EXPECT_EQ(module->openZip(QByteArray(300, 'x'), &code), nullptr);
    EXPECT_NE(code, 0);
}

} // namespace
