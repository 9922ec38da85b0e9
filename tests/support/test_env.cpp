#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QPixmap>
#include <QSaveFile>
#include <QUuid>

#include <zlib.h>

#include <array>
#include <cstring>
#include <vector>

namespace testenv {

namespace {
QString g_root;
std::vector<std::function<void()>> &teardowns()
{
    static std::vector<std::function<void()>> list;
    return list;
}
} // namespace

QString sandboxRoot()
{
    return g_root;
}

void setSandboxRoot(const QString &root)
{
    g_root = root;
}

QString freshZorvikHome()
{
    const QString path = QDir(g_root).filePath(QStringLiteral("homes/") + QUuid::createUuid().toString(QUuid::Id128));
    QDir().mkpath(path);
    qputenv("ZORVIK_HOME", path.toUtf8());
    return path;
}

void atTeardown(std::function<void()> fn)
{
    teardowns().push_back(std::move(fn));
}

void runTeardowns()
{
    auto list = std::move(teardowns());
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        (*it)();
}

QString artefactDir(const QString &area)
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("artefacts/") + area);
    QDir().mkpath(path);
    return path;
}

namespace {

void appendBigEndian(QByteArray &out, quint32 value)
{
    const char bytes[4] = { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
    out.append(bytes, 4);
}

void appendChunk(QByteArray &out, const char *type, const QByteArray &data)
{
    appendBigEndian(out, quint32(data.size()));
    const qsizetype at = out.size();
    out.append(type, 4);
    out.append(data);
    appendBigEndian(out, quint32(crc32(0, reinterpret_cast<const Bytef *>(out.constData() + at), uInt(data.size() + 4))));
}

/// An 8-bit RGB or RGBA PNG of `image`, the colour type Qt's writer chooses for it, rows filtered
/// by their upper neighbour and deflated at zlib's fastest level. Qt's writer lets libpng try all
/// five filters on every row; screenshots compress as well with one, in half the time.
QByteArray encodePng(const QImage &image)
{
    const bool alpha = image.hasAlphaChannel();
    const QImage pixels = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int width = pixels.width();
    const int height = pixels.height();
    const qsizetype rowBytes = qsizetype(width) * (alpha ? 4 : 3);

    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendBigEndian(header, quint32(width));
    appendBigEndian(header, quint32(height));
    header.append(char(8)); // bits per channel
    header.append(char(alpha ? 6 : 2)); // RGBA or RGB
    header.append(3, char(0)); // deflate, adaptive filtering, no interlace
    appendChunk(out, "IHDR", header);
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        QByteArray physical;
        appendBigEndian(physical, quint32(image.dotsPerMeterX()));
        appendBigEndian(physical, quint32(image.dotsPerMeterY()));
        physical.append(char(1)); // per metre
        appendChunk(out, "pHYs", physical);
    }

    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK)
        return {};
    QByteArray compressed(qsizetype(deflateBound(&stream, uLong((rowBytes + 1) * height))), Qt::Uninitialized);
    stream.next_out = reinterpret_cast<Bytef *>(compressed.data());
    stream.avail_out = uInt(compressed.size());
    std::vector<uchar> row(size_t(rowBytes) + 1);
    row[0] = 2; // "up"
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        const uchar *line = pixels.constScanLine(y);
        const uchar *above = y > 0 ? pixels.constScanLine(y - 1) : nullptr;
        for (qsizetype i = 0; i < rowBytes; ++i)
            row[size_t(i) + 1] = uchar(line[i] - (above ? above[i] : 0));
        stream.next_in = row.data();
        stream.avail_in = uInt(row.size());
        const int flush = y == height - 1 ? Z_FINISH : Z_NO_FLUSH;
        ok = deflate(&stream, flush) == (flush == Z_FINISH ? Z_STREAM_END : Z_OK) && stream.avail_in == 0;
    }
    compressed.resize(compressed.size() - qsizetype(stream.avail_out));
    deflateEnd(&stream);
    if (!ok)
        return {};
    appendChunk(out, "IDAT", compressed);
    appendChunk(out, "IEND", {});
    return out;
}

/// The formats whose pictures Qt writes as 8-bit RGB or RGBA; the rest (grey, indexed, deeper
/// channels) go through Qt's writer.
bool encodedHere(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB888:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return true;
    default:
        return false;
    }
}

} // namespace

bool savePng(const QImage &image, const QString &path)
{
    QSaveFile file(path);
    if (image.isNull() || !file.open(QIODevice::WriteOnly))
        return false;
    if (encodedHere(image.format())) {
        const QByteArray png = encodePng(image);
        if (png.isEmpty() || file.write(png) != png.size()) {
            file.cancelWriting();
            return false;
        }
        return file.commit();
    }
    // Qt's PNG writer maps quality q to zlib level (100 - q) * 9 / 91: 85 is level 1.
    constexpr int fastestCompression = 85;
    QImageWriter writer(&file, "png");
    writer.setQuality(fastestCompression);
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool savePng(const QPixmap &pixmap, const QString &path)
{
    return savePng(pixmap.toImage(), path);
}

} // namespace testenv
