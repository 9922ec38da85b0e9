/*
 * Supplies the inputs and surroundings for the offline voice tests: archives built in memory, a
 * reader for PCM WAV data, and a fixture that ties the service to a local fake server. SetUp puts
 * the server's address into the environment before it creates the service, then waits for the
 * service to initialise. A test either serves an archive to be downloaded or plants an installed
 * model directly. It can also replace the engine with a recording one and search the captured log.
 */
#include "tts_offline_fixture.h"

#include <archive.h>
#include <archive_entry.h>

#include <QtEndian>

#include <stdexcept>

namespace ttsoffline {

QByteArray buildTarBz2(const std::vector<Entry> &entries)
{
    QByteArray out;
    archive *a = archive_write_new();
    archive_write_add_filter_bzip2(a);
    archive_write_set_format_pax_restricted(a);
    // No zero padding after the stream: a cut archive must really be cut.
    archive_write_set_bytes_in_last_block(a, 1);
    archive_write_open(
        a, &out, nullptr,
        [](archive *, void *client, const void *buffer, size_t length) -> la_ssize_t {
            static_cast<QByteArray *>(client)->append(static_cast<const char *>(buffer), qsizetype(length));
            // Reports the whole piece as consumed; a smaller count would mean a partial write to
            // libarchive.
            return la_ssize_t(length);
        },
        nullptr);
    for (const Entry &e : entries) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.toUtf8().constData());
        switch (e.kind) {
        case Entry::Kind::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            // The size belongs to the header, so it is set before archive_write_header; data
            // beyond it would not be stored.
            archive_entry_set_size(entry, e.data.size());
            break;
        case Entry::Kind::dir:
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
            break;
        case Entry::Kind::symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_perm(entry, 0777);
            archive_entry_set_symlink(entry, e.linkTarget.toUtf8().constData());
            break;
        case Entry::Kind::hardlink:
            // A hard link is marked by its link target, not by a file type of its own, and it
            // carries no data.
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_hardlink(entry, e.linkTarget.toUtf8().constData());
            break;
        }
        archive_write_header(a, entry);
        if (e.kind == Entry::Kind::file && !e.data.isEmpty())
            archive_write_data(a, e.data.constData(), size_t(e.data.size()));
        archive_entry_free(entry);
    }
    // Closing pushes the compressor's remaining bytes through the callback, so `out` is complete
    // only after this.
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

QByteArray modelArchive(const QString &top, int onnxBytes)
{
    QByteArray onnx(onnxBytes, '\0');
    // Gives 7, 138, 13 and so on. As 131 is odd, each run of 256 bytes holds every value once, and
    // the default 2048 bytes are eight such runs.
    for (int i = 0; i < onnxBytes; ++i)
        onnx[i] = char((i * 131 + 7) & 0xFF); // not compressible to nothing
    // espeak-ng-data has no entry of its own, so an extractor first meets that folder in the path
    // of the file inside it. MODEL_CARD is an empty file.
    return buildTarBz2({
        {top, {}, Entry::Kind::dir, {}},
        {top + "/model.onnx", onnx, Entry::Kind::file, {}},
        {top + "/tokens.txt", "_ 0\na 1\n", Entry::Kind::file, {}},
        {top + "/espeak-ng-data/phontab", "phon", Entry::Kind::file, {}},
        {top + "/MODEL_CARD", {}, Entry::Kind::file, {}},
    });
}

// Reads a fixed 44-byte header. `valid` speaks for the length alone: tags and format values are
// handed over unjudged for the test to compare.
Wav parseWav(const QByteArray &b)
{
    Wav w;
    if (b.size() < 44)
        return w;
    const auto u32 = [&b](int at) { return qFromLittleEndian<quint32>(b.constData() + at); };
    const auto u16 = [&b](int at) { return qFromLittleEndian<quint16>(b.constData() + at); };
    w.riff = b.mid(0, 4);
    w.riffSize = u32(4);
    w.wave = b.mid(8, 4);
    w.fmt = b.mid(12, 4);
    w.fmtSize = u32(16);
    w.format = u16(20);
    w.channels = u16(22);
    w.sampleRate = u32(24);
    w.byteRate = u32(28);
    w.blockAlign = u16(32);
    w.bits = u16(34);
    w.dataTag = b.mid(36, 4);
    w.dataSize = u32(40);
    // With 1000 samples the data size is 2000 and the file must have 2044 bytes. On a mismatch the
    // header fields stay filled in, but there are no samples and `valid` is false.
    if (qsizetype(w.dataSize) + 44 != b.size())
        return w;
    for (quint32 i = 0; i < w.dataSize / 2; ++i)
        w.samples.push_back(qFromLittleEndian<qint16>(b.constData() + 44 + 2 * i));
    w.valid = true;
    return w;
}

Wav readWav(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened looks the same to the caller as one too short to parse.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parseWav(f.readAll());
}

void OfflineFixture::SetUp()
{
    testenv::freshZorvikHome();
    LogUtils::resetFilters();
    // The observer refers to this fixture, so TearDown has to remove it before the object goes
    // away.
    LogUtils::setObserver([this](const QString &, const QString &message, const QString &, LogLevel) { logs << message; });
    server = std::make_unique<testsupport::FakeServer>();
    qputenv("ZORVIK_FILE_BASE_URL", server->baseUrl().toUtf8());
    service = std::make_unique<SherpaOnnxTtsService>();
    runTask(service->initFuture());
}

void OfflineFixture::TearDown()
{
    // The service goes first, while the server it may still be talking to exists.
    service.reset();
    server.reset();
    qunsetenv("ZORVIK_FILE_BASE_URL");
    LogUtils::setObserver({});
}

void OfflineFixture::serveArchive(const QString &key, const QByteArray &bytes)
{
    server->on("GET", archivePath(key), testsupport::Response::text(bytes));
}

QString OfflineFixture::archivePath(const QString &key) const
{
    return QStringLiteral("/mx/") + SherpaOnnxTtsService::archiveNameFor(key);
}

void OfflineFixture::installLocally(const QString &key)
{
    const QDir dir(service->modelDir(key));
    QDir().mkpath(dir.filePath("voice/espeak-ng-data"));
    // The ".ok" marker comes last, once the files it vouches for are written.
    for (const QString &name : {QStringLiteral("voice/model.onnx"), QStringLiteral("voice/tokens.txt"), QStringLiteral(".ok")}) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write fixture");
        f.write(name == QLatin1String(".ok") ? "ok" : "x");
    }
}

bool OfflineFixture::hasOk(const QString &key) const
{
    return QFileInfo::exists(QDir(service->modelDir(key)).filePath(".ok"));
}

std::shared_ptr<RecordingEngine::Shared> OfflineFixture::recordEngines()
{
    auto shared = std::make_shared<RecordingEngine::Shared>();
    // The test and the engines share one record, which stays alive as long as either holds it. The
    // lock lets engines be created and used on another thread.
    service->setEngineFactory([shared](const fw::OfflineTtsConfig &config) -> std::unique_ptr<fw::OfflineTtsEngine> {
        {
            std::lock_guard<std::mutex> guard(shared->lock);
            shared->configs.push_back(config);
        }
        return std::make_unique<RecordingEngine>(shared);
    });
    return shared;
}

bool OfflineFixture::logged(const QString &fragment) const
{
    for (const QString &line : logs) {
        if (line.contains(fragment))
            return true;
    }
    return false;
}

} // namespace ttsoffline
