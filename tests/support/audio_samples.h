#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

/// Small encoded-audio bodies for the speech tests.
namespace samples {

inline void putLe32(QByteArray &b, quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}

inline void putLe16(QByteArray &b, quint16 v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}

/// A 16-bit mono PCM WAV of `ms` milliseconds at `rate` Hz. `announcedMs` (when larger) is what
/// the header claims, as in a file cut off mid-write.
inline QByteArray wav(int ms, int rate = 16000, int announcedMs = -1)
{
    const quint32 dataBytes = quint32(qint64(rate) * 2 * ms / 1000);
    const quint32 announced = announcedMs < 0 ? dataBytes : quint32(qint64(rate) * 2 * announcedMs / 1000);
    QByteArray b("RIFF");
    putLe32(b, 36 + announced);
    b.append("WAVEfmt ");
    putLe32(b, 16);
    putLe16(b, 1);
    putLe16(b, 1);
    putLe32(b, quint32(rate));
    putLe32(b, quint32(rate * 2));
    putLe16(b, 2);
    putLe16(b, 16);
    b.append("data");
    putLe32(b, announced);
    b.append(QByteArray(int(dataBytes), '\0'));
    return b;
}

/// MPEG-2 Layer III frames at 48 kbit/s (24 kHz), `bytes` long in all, optionally behind an
/// ID3v2 tag of `id3Bytes` body bytes.
inline QByteArray mp3(int bytes, int id3Bytes = 0)
{
    QByteArray b;
    if (id3Bytes > 0) {
        b.append("ID3\x03\x00\x00", 6);
        b.append(char((id3Bytes >> 21) & 0x7f));
        b.append(char((id3Bytes >> 14) & 0x7f));
        b.append(char((id3Bytes >> 7) & 0x7f));
        b.append(char(id3Bytes & 0x7f));
        b.append(QByteArray(id3Bytes, '\0'));
    }
    // 0xFFF3: MPEG-2, Layer III, no CRC; 0x64: bitrate index 6 (48 kbit/s), 24 kHz.
    while (b.size() < bytes)
        b.append("\xff\xf3\x64\xc4", 4).append(QByteArray(140, '\x55'));
    b.truncate(bytes);
    return b;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

} // namespace samples
