/*
 * Turns the float chunks of one synthesis into the bytes of a mono WAV file and puts such bytes on
 * disk. Encoding is a chain of static functions in which each step takes the previous step's
 * samples and reads no member of the service. Writing is separate: it takes finished bytes, throws
 * std::runtime_error on failure and tries a rename before it falls back to a direct write.
 */
#include "global/services/tts/sherpa_onnx_tts_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

// The service's audio steps: the synthesised chunks joined, padded and encoded as a 16-bit PCM
// WAV file, written atomically.

QByteArray SherpaOnnxTtsService::_encodeWavFromChunksIsolate(const ChunksEncodeParams &params)
{
    const std::vector<float> joined = _concatSamples(params.chunks);
    const std::vector<float> padded = _padSamples(
        joined, params.sampleRate, params.leadingSilenceMs, params.trailingSilenceMs, params.minDurationMs);
    return _encodeWavPcm16(padded, params.sampleRate);
}

std::vector<float> SherpaOnnxTtsService::_concatSamples(const std::vector<std::vector<float>> &chunks)
{
    std::size_t total = 0;
    for (const auto &chunk : chunks)
        total += chunk.size();
    std::vector<float> out;
    // Reserving the summed length first means that the inserts below never reallocate.
    out.reserve(total);
    for (const auto &chunk : chunks)
        out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

std::vector<float> SherpaOnnxTtsService::_padSamples(
    const std::vector<float> &samples, int sampleRate, int leadingMs, int trailingMs, int minDurationMs)
{
    // Milliseconds become a rounded sample count: at 22050 Hz, 80 ms gives 1764 samples, 320 ms
    // gives 7056 and 900 ms gives 19845.
    const auto count = [sampleRate](int ms) { return std::size_t(std::lround(double(sampleRate) * ms / 1000.0)); };
    const std::size_t lead = count(leadingMs);
    const std::size_t trail = count(trailingMs);
    const std::size_t minimum = count(minDurationMs);
    std::vector<float> out;
    out.reserve(std::max(lead + samples.size() + trail, minimum));
    out.assign(lead, 0.0f);
    out.insert(out.end(), samples.begin(), samples.end());
    out.resize(out.size() + trail, 0.0f);
    // The minimum covers the whole clip, silence included, and is reached with more zeros at the
    // end. With the counts above, 5000 samples make 13820 after padding and are extended to 19845.
    if (out.size() < minimum)
        out.resize(minimum, 0.0f);
    return out;
}

QByteArray SherpaOnnxTtsService::_encodeWavPcm16(const std::vector<float> &samples, int sampleRate)
{
    // Two bytes per sample follow a 44-byte header, so 1000 samples give a dataSize of 2000 and a
    // file of 2044 bytes. The buffer starts uninitialised, so the writes below must fill exactly
    // that many bytes.
    const quint32 dataSize = quint32(samples.size() * 2);
    QByteArray out(44 + qsizetype(dataSize), Qt::Uninitialized);
    char *p = out.data();
    const auto put32 = [&p](quint32 v) {
        // WAV numbers are little-endian; shifting out the lowest byte first gives that order on
        // any host.
        for (int i = 0; i < 4; ++i)
            *p++ = char((v >> (8 * i)) & 0xFF);
    };
    const auto put16 = [&p](quint16 v) {
        *p++ = char(v & 0xFF);
        *p++ = char(v >> 8);
    };
    const auto tag = [&p](const char *four) {
        std::copy(four, four + 4, p);
        p += 4;
    };
    tag("RIFF");
    // The RIFF size leaves out the 8 bytes of the tag and of this field itself, hence 36 and not
    // 44.
    put32(36 + dataSize);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(quint32(sampleRate));
    put32(quint32(sampleRate) * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(dataSize);
    for (const float sample : samples) {
        // NaN is replaced first because std::clamp would pass it on to lround. Scaling by 32767
        // keeps both ends within 16 bits: 1.0 becomes 32767 and -1.0 becomes -32767.
        const float clamped = std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
        put16(quint16(qint16(std::lround(double(clamped) * 32767.0))));
    }
    return out;
}

void SherpaOnnxTtsService::_writeFileAtomic(const QString &path, const QByteArray &bytes)
{
    // Synchronous on the UI thread, so two writes to one path can never interleave; the rename
    // keeps players from seeing a half-written file.
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw std::runtime_error(("无法创建目录: " + info.absolutePath()).toStdString());
    const qint64 micros
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count();
    const QString tmpPath = path + QLatin1Char('.') + QString::number(micros) + QStringLiteral(".tmp");
    {
        QFile tmp(tmpPath);
        if (!tmp.open(QIODevice::WriteOnly | QIODevice::Truncate) || tmp.write(bytes) != bytes.size() || !tmp.flush()) {
            const QString reason = tmp.errorString();
            tmp.close();
            QFile::remove(tmpPath);
            throw std::runtime_error(("写入文件失败: " + path + ", " + reason).toStdString());
        }
        tmp.close();
    }
    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system. Where the rename is refused, the bytes are written straight into the target instead.
    if (std::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(path).constData()) == 0)
        return;
    QFile target(path);
    const bool copied = target.open(QIODevice::WriteOnly | QIODevice::Truncate) && target.write(bytes) == bytes.size()
        && target.flush();
    // The error text is read before close(), which resets the file's error state.
    const QString reason = target.errorString();
    target.close();
    QFile::remove(tmpPath);
    if (!copied)
        throw std::runtime_error(("写入文件失败: " + path + ", " + reason).toStdString());
}
