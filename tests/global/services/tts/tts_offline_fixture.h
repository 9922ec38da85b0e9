#pragma once

#include "framework/container.h"
#include "framework/platform/offline_tts_engine.h"
#include "global/services/tts/sherpa_onnx_tts_service.h"
#include "support/fake_server.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/log_utils.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

/// Reaches the service's internal steps for the format and batching tables.
struct SherpaOnnxTtsServiceTestAccess {
    using S = SherpaOnnxTtsService;
    static QStringList split(const QString &text, const QString &language) { return S::_splitTextToBatches(text, language); }
    static QByteArray encode(const std::vector<float> &samples, int rate) { return S::_encodeWavPcm16(samples, rate); }
    static std::vector<float> pad(const std::vector<float> &samples, int rate) { return S::_padSamples(samples, rate); }
    static QString cacheKey(const QString &lang, const QString &text, double rate) { return S::_buildCacheKey(lang, text, rate); }
    static QString formatRate(double rate) { return S::_formatRate(rate); }
    static std::pair<bool, QString> extract(const QString &archive, const QString &dir)
    {
        const S::ExtractResult r = S::_extractTarBz2Isolate({archive, dir});
        return {r.success, r.error};
    }
};

namespace ttsoffline {

/// One entry of a test archive.
struct Entry {
    enum class Kind { file, dir, symlink, hardlink };
    QString name;
    QByteArray data;
    Kind kind = Kind::file;
    QString linkTarget;
};

/// A tar.bz2 holding `entries` in order.
QByteArray buildTarBz2(const std::vector<Entry> &entries);
/// A voice archive of the layout the service expects, under the folder `top`.
QByteArray modelArchive(const QString &top, int onnxBytes = 2048);

/// A parsed PCM WAV file.
struct Wav {
    bool valid = false;
    QByteArray riff, wave, fmt, dataTag;
    quint32 riffSize = 0, fmtSize = 0, sampleRate = 0, byteRate = 0, dataSize = 0;
    quint16 format = 0, channels = 0, blockAlign = 0, bits = 0;
    std::vector<qint16> samples;
};
Wav parseWav(const QByteArray &bytes);
Wav readWav(const QString &path);

/// A voice that records what it is asked and answers with fixed samples.
class RecordingEngine : public fw::OfflineTtsEngine {
public:
    struct Shared {
        std::mutex lock;
        std::vector<std::pair<QString, double>> calls;
        std::vector<fw::OfflineTtsConfig> configs;
        fw::GeneratedAudio reply{std::vector<float>(1000, 0.5f), 16000};
    };
    explicit RecordingEngine(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
    fw::GeneratedAudio generate(const QString &text, int, double speed) override
    {
        std::lock_guard<std::mutex> guard(m_shared->lock);
        m_shared->calls.emplace_back(text, speed);
        return m_shared->reply;
    }

private:
    std::shared_ptr<Shared> m_shared;
};

/// A fresh home, a fake model server and a service started on them.
class OfflineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Serves `bytes` as the archive of `key`.
    void serveArchive(const QString &key, const QByteArray &bytes);
    QString archivePath(const QString &key) const;
    /// Makes the model of `key` look installed (layout and ".ok") without a download.
    void installLocally(const QString &key);
    bool hasOk(const QString &key) const;
    /// Routes the service's engines through a RecordingEngine.
    std::shared_ptr<RecordingEngine::Shared> recordEngines();
    bool logged(const QString &fragment) const;

    std::unique_ptr<testsupport::FakeServer> server;
    std::unique_ptr<SherpaOnnxTtsService> service;
    QStringList logs;
};

} // namespace ttsoffline
