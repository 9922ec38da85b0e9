/*
 * Simulates playback by estimating a source's duration and letting a clock timer stand in for its
 * end. Both play calls feed the first 64 KiB and the full size to estimateDurationMs, then start()
 * resets the position and schedules the end. While playing, the position is computed from the
 * stored position, the clock and the rate, so each change of state or rate must first settle those
 * values. Raising the epoch invalidates timers already pending, which are never cancelled.
 */
#include "framework/platform/silent_audio_backend.h"

#include "framework/clock.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <stdexcept>

namespace fw {

namespace {

constexpr qint64 headBytes = 64 * 1024;
constexpr qint64 fallbackKbps = 64;

// Does no bounds check: callers must make sure that four bytes follow `at`.
quint32 le32(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(b.constData() + at));
}

// Walks the RIFF chunks from offset 12, past the "RIFF", size and "WAVE" fields. The byte rate
// must come from a "fmt " chunk before "data", else the result is 0. At 176400 bytes per second,
// 88200 data bytes give 500 ms.
qint64 wavDurationMs(const QByteArray &head, qint64 totalSize)
{
    qint64 byteRate = 0;
    qint64 at = 12;
    while (at + 8 <= head.size()) {
        const QByteArray id = head.mid(at, 4);
        const qint64 size = le32(head, at + 4);
        const qint64 body = at + 8;
        if (id == "fmt " && body + 12 <= head.size())
            byteRate = le32(head, body + 8);
        if (id == "data") {
            if (byteRate <= 0)
                return 0;
            // A streamed or cut-off file announces more than it holds: count what is there.
            const qint64 bytes = std::min(size, std::max<qint64>(0, totalSize - body));
            return bytes * 1000 / byteRate;
        }
        // Chunks are padded to even length, so an odd size needs one more byte to reach the next
        // header.
        at = body + size + (size & 1);
    }
    return 0;
}

qint64 mp3Kbps(const QByteArray &head, qint64 *audioStart)
{
    qint64 at = 0;
    if (head.startsWith("ID3") && head.size() >= 10) {
        const auto b = reinterpret_cast<const uchar *>(head.constData());
        // The tag size holds seven bits per byte: 0, 0, 2, 1 means 2 * 128 + 1 = 257, and with the
        // 10-byte header audio starts at 267. The flag tested next marks a 10-byte footer.
        at = 10 + ((qint64(b[6] & 0x7f) << 21) | (qint64(b[7] & 0x7f) << 14) | (qint64(b[8] & 0x7f) << 7) | (b[9] & 0x7f));
        if (b[5] & 0x10)
            at += 10;
    }
    static const int v1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int v2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    // A tag longer than `head` skips this loop, giving 0 and leaving `*audioStart` untouched.
    for (; at + 4 <= head.size(); ++at) {
        const auto b = reinterpret_cast<const uchar *>(head.constData() + at);
        if (b[0] != 0xff || (b[1] & 0xe0) != 0xe0)
            continue;
        const int version = (b[1] >> 3) & 3; // 3 = MPEG 1, 2 = MPEG 2, 0 = MPEG 2.5
        const int layer = (b[1] >> 1) & 3;   // 1 = Layer III
        const int index = (b[2] >> 4) & 0xf;
        if (version == 1 || layer != 1 || index == 0 || index == 15)
            continue;
        *audioStart = at;
        return version == 3 ? v1[index] : v2[index];
    }
    return 0;
}

bool isMpegSync(const QByteArray &head)
{
    return head.size() >= 2 && uchar(head[0]) == 0xff && (uchar(head[1]) & 0xe0) == 0xe0;
}

} // namespace

SilentAudioBackend::SilentAudioBackend(QObject *parent) : AudioBackend(parent) {}

SilentAudioBackend::~SilentAudioBackend() = default;

qint64 SilentAudioBackend::estimateDurationMs(const QByteArray &head, qint64 totalSize)
{
    if (totalSize <= 0 || head.size() < 4)
        return 0;
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WAVE")
        return wavDurationMs(head, totalSize);
    if (head.startsWith("ID3") || isMpegSync(head)) {
        qint64 start = 0;
        const qint64 kbps = mp3Kbps(head, &start);
        // Bits divided by kbit/s are milliseconds: 1,000,000 bytes at 128 give 62,500 ms.
        return (totalSize - start) * 8 / (kbps > 0 ? kbps : fallbackKbps);
    }
    if (head.startsWith("OggS") || head.startsWith("fLaC") || head.mid(4, 4) == "ftyp")
        return totalSize * 8 / fallbackKbps;
    return 0;
}

void SilentAudioBackend::play(const QUrl &source)
{
    if (!source.isLocalFile()) {
        // Remote sources are not fetched: nothing to hear, nothing to wait for.
        start(0);
        return;
    }
    QFile file(source.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + source.toLocalFile().toStdString());
    const QByteArray head = file.read(headBytes);
    start(estimateDurationMs(head, file.size()));
}

void SilentAudioBackend::playBytes(const QByteArray &data, const QString &)
{
    if (data.isEmpty())
        throw std::runtime_error("empty audio buffer");
    start(estimateDurationMs(data.left(headBytes), data.size()));
}

void SilentAudioBackend::start(qint64 durationMs)
{
    ++m_epoch;
    m_durationMs = durationMs;
    m_positionAtResumeMs = 0;
    m_resumedAtMs = Clock::instance().nowMs();
    Q_EMIT durationChanged(durationMs);
    Q_EMIT positionChanged(0);
    setState(PlayerState::playing);
    scheduleEnd();
}

void SilentAudioBackend::scheduleEnd()
{
    const qint64 remaining = std::max<qint64>(0, m_durationMs - m_positionAtResumeMs);
    // Media time becomes wall time: 6000 ms left at rate 1.5 end after 4000 ms.
    const qint64 wallMs = qint64(double(remaining) / (m_rate > 0 ? m_rate : 1.0));
    const quint64 epoch = m_epoch;
    Clock::instance().singleShot(wallMs, this, [this, epoch] {
        if (epoch != m_epoch || m_state != PlayerState::playing)
            return;
        ++m_epoch;
        m_positionAtResumeMs = m_durationMs;
        Q_EMIT positionChanged(m_durationMs);
        Q_EMIT completed();
        setState(PlayerState::stopped);
    });
}

qint64 SilentAudioBackend::positionMs() const
{
    if (m_state != PlayerState::playing)
        return m_positionAtResumeMs;
    const qint64 elapsed = qint64(double(Clock::instance().nowMs() - m_resumedAtMs) * m_rate);
    // Capped because the clock may pass the end before the timer has run.
    return std::min(m_durationMs, m_positionAtResumeMs + elapsed);
}

void SilentAudioBackend::pause()
{
    if (m_state != PlayerState::playing)
        return;
    // Must be read while the state is still playing; afterwards positionMs() returns only the
    // stored value.
    m_positionAtResumeMs = positionMs();
    ++m_epoch;
    Q_EMIT positionChanged(m_positionAtResumeMs);
    setState(PlayerState::paused);
}

void SilentAudioBackend::resume()
{
    if (m_state != PlayerState::paused)
        return;
    ++m_epoch;
    m_resumedAtMs = Clock::instance().nowMs();
    setState(PlayerState::playing);
    scheduleEnd();
}

void SilentAudioBackend::stop()
{
    ++m_epoch;
    m_positionAtResumeMs = 0;
    setState(PlayerState::stopped);
}

void SilentAudioBackend::setPlaybackRate(double rate)
{
    if (rate <= 0)
        return;
    if (m_state == PlayerState::playing) {
        // The time played so far is settled at the old rate before the new one applies. Otherwise,
        // 2000 ms played at 1.0 would jump to 4000 on switching to 2.0.
        m_positionAtResumeMs = positionMs();
        m_resumedAtMs = Clock::instance().nowMs();
        m_rate = rate;
        ++m_epoch;
        scheduleEnd();
        return;
    }
    m_rate = rate;
}

void SilentAudioBackend::setState(PlayerState state)
{
    // A repeated playing state is still announced, so a new source started over a running one is
    // reported; other repeats are dropped.
    if (m_state == state && state != PlayerState::playing)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

} // namespace fw
