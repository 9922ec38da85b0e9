/*
 * Turns a chapter's raw bytes into text by trying decoders in turn. A declared name other than
 * UTF-8 gets the first attempt, strict UTF-8 the second, and Latin-1, which maps each byte to a
 * character and so cannot fail, the last. decodeChapter therefore returns a text for any input.
 */
#include "modules/epub_reader/services/epub_text_decoding.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace EpubTextDecoding {

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    // Stateless makes a multi-byte sequence cut off at the end an error instead of a remainder
    // held for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

std::optional<QString> declaredEncoding(const QByteArray &bytes)
{
    // Declarations sit in the head: look at the first 2 KB only, as ASCII.
    const QString head = QString::fromLatin1(bytes.left(2048));
    static const QRegularExpression xmlDecl(
        QStringLiteral(R"(^\s*<\?xml[^>]*\bencoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression metaCharset(QStringLiteral(R"(<meta[^>]*\bcharset\s*=\s*["']?([A-Za-z0-9._:-]+))"),
        QRegularExpression::CaseInsensitiveOption);
    QString start = head;
    // Read as Latin-1, a UTF-8 byte-order mark is three characters. They must go because xmlDecl
    // is anchored at the start.
    if (start.startsWith(QString::fromLatin1("\xEF\xBB\xBF")))
        start.remove(0, 3);
    if (const auto m = xmlDecl.match(start); m.hasMatch())
        return m.captured(1);
    if (const auto m = metaCharset.match(head); m.hasMatch())
        return m.captured(1);
    return std::nullopt;
}

QString decodeChapter(const QByteArray &bytes)
{
    if (const std::optional<QString> name = declaredEncoding(bytes)) {
        const QString lower = name->toLower();
        if (lower != QStringLiteral("utf-8") && lower != QStringLiteral("utf8")) {
            QStringDecoder decoder(name->toLatin1().constData(), QStringDecoder::Flag::Stateless);
            if (decoder.isValid()) {
                QString text = decoder(bytes);
                // Bytes that contradict their declaration fall through to the UTF-8 attempt.
                if (!decoder.hasError())
                    return text;
            }
        }
    }
    if (std::optional<QString> text = strictUtf8(bytes))
        return *text;
    return QString::fromLatin1(bytes);
}

} // namespace EpubTextDecoding
