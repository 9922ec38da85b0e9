/*
 * Exercises the loader of the formats module and the zip and entity services the loaded module
 * offers. The shared fixture points the loader at a path, resets it and gathers its log lines, so
 * a test can count them after asking for the module. Two tests cover a refused and a real load.
 * The others take the module from instance() and work through it: writeZip makes an archive in
 * memory, openZip gives a reader over it, and what the reader returns is held against what was
 * written. The damage test alters header fields between writing and opening.
 */
#include "framework/log_sink.h"
#include "framework/platform/formats_module.h"
#include "module_loader_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// The fixture drops lines logged under other tags, so the size of `lines` counts this loader's
// messages alone.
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
        // The log gathers across the loop, so it is emptied first. useModule then resets the
        // loader, or the outcome for the previous path could stand for this one.
        lines.clear();
        useModule(c.path);
        EXPECT_EQ(fw::FormatsModule::modulePath(), c.path);
        EXPECT_EQ(fw::FormatsModule::instance(), nullptr);
        // The second call must give null again without another log line: the refusal is remembered
        // until the next reset.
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
    // An empty path unsets the variable and resets the loader. loaded() has to be asked before the
    // first instance(), since that call does the loading.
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

    // RTLD_NOLOAD gives a handle only for a library already in the process, so this proves the
    // load without causing one. The handle adds a reference, which dlclose gives back below.
    void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr) << "the module is mapped";
    auto entry = reinterpret_cast<ZorvikFormatsEntry>(::dlsym(handle, ZORVIK_FORMATS_ENTRY));
    ASSERT_NE(entry, nullptr);
    // The entry point hands out the very object the loader holds, and null to a caller one version
    // ahead.
    EXPECT_EQ(entry(fw::FormatsModule::version), module);
    EXPECT_EQ(entry(fw::FormatsModule::version + 1), nullptr);
    ::dlclose(handle);
}

// The bounds EpubArchive builds on: the directory stops at its cap and an entry at its own.
TEST_F(FormatsModuleTest, AZipIsReadBackWithinTheCapsItIsGiven)
{
    fw::FormatsModule *module = fw::FormatsModule::instance();
    ASSERT_NE(module, nullptr);
    // The non-ASCII name inside a folder must survive the round trip. The contents, 1000 bytes and
    // 3 bytes, give the reads below a long and a short entry.
    const QList<QPair<QString, QByteArray>> written{ { QStringLiteral("目录/第1页.txt"), QByteArray(1000, 'a') },
        { QStringLiteral("b.txt"), QByteArray("bee") } };
    QByteArray zip;
    QString error;
    ASSERT_TRUE(module->writeZip(written, &zip, &error)) << error.toStdString();

    int code = 0;
    std::unique_ptr<fw::ZipReader> reader = module->openZip(zip, &code);
    ASSERT_NE(reader, nullptr) << code;
    // A cap of 10 exceeds the two entries, so the listing is complete. With a cap of 1 the same
    // reader keeps one entry and reports tooManyEntries, so a cut listing cannot pass for a whole
    // one.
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
    // The cap is inclusive: the 1000-byte entry is read under a cap of 1000 and refused as
    // tooLarge under 999, not cut to fit.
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

    // An opening is inflated only so far; a short entry comes out whole.
    const struct {
        const char *name;
        QString entry;
        qint64 bytes;
        fw::ZipRead::Status status;
        QByteArray expected;
    } openings[] = {
        { "the first bytes", written[0].first, 10, fw::ZipRead::Status::ok, written[0].second.left(10) },
        { "past the end", written[1].first, 100, fw::ZipRead::Status::ok, written[1].second },
        { "no such entry", QStringLiteral("c.txt"), 10, fw::ZipRead::Status::missing, {} },
    };
    for (const auto &c : openings) {
        SCOPED_TRACE(c.name);
        // Where read refuses an entry over its cap, the byte count here only limits the result: 10
        // of the 1000 bytes come back as ok, and asking for 100 of the 3-byte entry gives "bee".
        const fw::ZipRead read = reader->readOpening(c.entry, c.bytes);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.bytes, c.expected);
    }
    EXPECT_EQ(reader->read(written[0].first, 1000).bytes, written[0].second) << "a whole read after an opening";

    // 300 bytes would have room for a zip's end record, so it is the content that is refused here,
    // not the length.
    EXPECT_EQ(module->openZip(QByteArray(300, 'x'), &code), nullptr);
    EXPECT_NE(code, 0);
}

// Names are looked up without ampersand and semicolon, and 0 means no such name. Case counts:
// eacute gives 0xE9 and Eacute 0xC9, while MDASH finds nothing.
TEST_F(FormatsModuleTest, TheEntityTableKnowsHtmlsNamedCharacters)
{
    fw::FormatsModule *module = fw::FormatsModule::instance();
    ASSERT_NE(module, nullptr);
    const struct {
        const char *name;
        char32_t character;
    } cases[] = {
        { "mdash", 0x2014 },
        { "laquo", 0xAB },
        { "raquo", 0xBB },
        { "hellip", 0x2026 },
        { "eacute", 0xE9 },
        { "Eacute", 0xC9 },
        { "nbsp", 0xA0 },
        { "amp", u'&' },
        { "euro", 0x20AC },
        { "alpha", 0x3B1 },
        { "MDASH", 0 },
        { "nosuch", 0 },
        { "", 0 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(module->htmlEntity(c.name), c.character) << c.name;
}

/// `zip` with a 32-bit field of `entry`'s local and central headers changed by `change` (the
/// offsets: CRC 14/16, compressed size 18/20, size 22/24).
QByteArray withHeaderField(
    QByteArray zip, const QByteArray &entry, int localOffset, int centralOffset, quint32 (*change)(quint32))
{
    // Zip header fields are little-endian, so the value is built and written back lowest byte
    // first, whatever the host's byte order. A size of 1000 is stored as E8 03 00 00; with 100
    // added it becomes 4C 04 00 00.
    const auto patch = [&](qsizetype at) {
        quint32 v = 0;
        for (int b = 0; b < 4; ++b)
            v |= quint32(quint8(zip[at + b])) << (8 * b);
        v = change(v);
        for (int b = 0; b < 4; ++b)
            zip[at + b] = char((v >> (8 * b)) & 0xFF);
    };
    // The name follows a fixed part of 30 bytes in a local header and 46 in a central one, so the
    // signature is looked for that far before a match; a match without one is left alone. Both
    // headers get the same change and still agree, so only the data contradicts them.
    for (qsizetype at = zip.indexOf(entry); at >= 0; at = zip.indexOf(entry, at + 1)) {
        if (at >= 30 && zip.mid(at - 30, 4) == QByteArray("PK\x03\x04", 4))
            patch(at - 30 + localOffset);
        else if (at >= 46 && zip.mid(at - 46, 4) == QByteArray("PK\x01\x02", 4))
            patch(at - 46 + centralOffset);
    }
    return zip;
}

// An entry that is not what its directory says is never handed out as its text: a chapter
// would show thousands of control characters.
TEST_F(FormatsModuleTest, AShortOrCorruptEntryIsABrokenRead)
{
    fw::FormatsModule *module = fw::FormatsModule::instance();
    ASSERT_NE(module, nullptr);
    QByteArray text;
    // The multiplication and remainder scatter the numbers (0, 427799 and so on), so the text
    // repeats little and its compressed data stays long enough for halving to cut off real
    // content.
    for (int i = 0; text.size() < 40000; ++i)
        text += QByteArray::number(quint64(i) * 2654435761u % 1000003) + ' ';
    const QList<QPair<QString, QByteArray>> written{ { QStringLiteral("OEBPS/ch1.xhtml"), text },
        { QStringLiteral("OEBPS/ch2.xhtml"), QByteArray("whole") } };
    QByteArray zip;
    QString error;
    ASSERT_TRUE(module->writeZip(written, &zip, &error)) << error.toStdString();

    const struct {
        const char *name;
        int local, central;
        quint32 (*change)(quint32);
    } cases[] = {
        { "the compressed data cut in half", 18, 20, [](quint32 v) { return v / 2; } },
        { "the data ends before the declared size", 22, 24, [](quint32 v) { return v + 100; } },
        { "a CRC that does not match", 14, 16, [](quint32 v) { return v ^ 0x1u; } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray damaged = withHeaderField(zip, "OEBPS/ch1.xhtml", c.local, c.central, c.change);
        // Proves that a header was found and changed; otherwise the intact archive would be under
        // test.
        ASSERT_NE(damaged, zip);
        int code = 0;
        std::unique_ptr<fw::ZipReader> reader = module->openZip(damaged, &code);
        ASSERT_NE(reader, nullptr) << code;
        // The cap of 1 MiB is far above the roughly 40000 bytes of text, so the size limit cannot
        // be what stops this read. A broken read returns no bytes, not even a part already
        // inflated.
        const fw::ZipRead read = reader->read(written[0].first, 1 << 20);
        EXPECT_EQ(read.status, fw::ZipRead::Status::broken) << read.bytes.size() << " bytes handed out";
        EXPECT_TRUE(read.bytes.isEmpty());
        const fw::ZipRead other = reader->read(written[1].first, 1 << 20);
        EXPECT_EQ(other.status, fw::ZipRead::Status::ok) << "the entries beside it still read";
        EXPECT_EQ(other.bytes, written[1].second);
    }
}

} // namespace
