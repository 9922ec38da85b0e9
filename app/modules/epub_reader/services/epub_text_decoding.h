#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/// Text decoding of the parts of a book.
namespace EpubTextDecoding {

/// The bytes as strict UTF-8 (a leading byte-order mark dropped), or none when they are not.
std::optional<QString> strictUtf8(const QByteArray &bytes);
/// The encoding a document declares near its start: the XML declaration's, else an HTML meta
/// charset; none without a declaration.
std::optional<QString> declaredEncoding(const QByteArray &bytes);
/// A chapter document's text: in the encoding it declares when Qt knows that name; otherwise
/// strict UTF-8, and ISO-8859-1 (each byte one character) when that fails.
QString decodeChapter(const QByteArray &bytes);

} // namespace EpubTextDecoding
