/*
 * Turns a shelf book into JSON and back, and holds the path hash and the date-time text that go
 * with it. Reading goes key by key, and the first bad key throws JsonDecodeError, so a caller gets
 * a whole book or none. Writing puts out the same keys, passing both times through epubFormatTime
 * in a form epubParseTime takes back. copyWith builds a changed book and leaves the one it is
 * called on as it was.
 */
#include "modules/epub_reader/models/epub_book_model.h"

// Mixes in one UTF-16 unit per round, then stirs the sum once more; overflow wraps modulo 2^32, as
// unsigned arithmetic does. Book ids come from this value, so changing a shift or the order of the
// steps gives the same path another id. Empty text skips the loop, stays 0 to the end and returns
// 1.
quint32 epubPathHash(const QString &text)
{
    quint32 h = 0;
    for (const QChar c : text) {
        h += c.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    // Cut to 30 bits before the zero test: 0x40000000 becomes 0 here and so still returns 1.
    h &= 0x3FFFFFFFu;
    return h == 0 ? 1 : h;
}

QString epubPathHashText(const QString &text)
{
    return QString::number(epubPathHash(text));
}

QString epubFormatTime(const QDateTime &time)
{
    // The wall-clock fields as they are: a time with an offset is still written without a zone.
    return QStringLiteral("%1T%2").arg(
        time.date().toString(QStringLiteral("yyyy-MM-dd")), time.time().toString(QStringLiteral("HH:mm:ss.zzz")));
}

// An absent key, a value that is no string and a text that is no date-time each throw with a
// message of their own, all naming the key.
QDateTime epubParseTime(const Json &obj, const char *key)
{
    const Json *v = jsonread::member(obj, key);
    if (!v)
        throw JsonDecodeError(std::string("\"") + key + "\": missing");
    if (!v->is_string())
        throw JsonDecodeError(std::string("\"") + key + "\": expected a string, got " + jsonTypeName(*v));
    const std::optional<QDateTime> parsed = jsonread::parseDateTime(toQString(v->get<std::string>()));
    if (!parsed || !parsed->isValid())
        throw JsonDecodeError(std::string("\"") + key + "\": not a date-time");
    return *parsed;
}

namespace {

QString requiredText(const Json &obj, const char *key)
{
    const Json *v = jsonread::member(obj, key);
    if (!v)
        throw JsonDecodeError(std::string("\"") + key + "\": missing");
    return jsonread::as<QString>(*v, key);
}

// An absent key gives an empty list, but a key that is there must hold an array, and one item of
// the wrong type fails the whole list.
QStringList strictTextList(const Json &obj, const char *key)
{
    const Json *v = jsonread::member(obj, key);
    if (!v)
        return {};
    if (!v->is_array())
        throw JsonDecodeError(std::string("\"") + key + "\": expected an array, got " + jsonTypeName(*v));
    QStringList out;
    for (const Json &item : *v)
        out.append(jsonread::as<QString>(item, key));
    return out;
}

} // namespace

EpubBookModel EpubBookModel::fromJson(const Json &json)
{
    const Json &o = jsonread::object(json, "EpubBookModel");
    EpubBookModel b;
    b.id = requiredText(o, "id");
    b.title = requiredText(o, "title");
    b.author = jsonread::optText(o, "author");
    b.coverPath = jsonread::optText(o, "coverPath");
    b.filePath = requiredText(o, "filePath");
    b.lastReadTime = epubParseTime(o, "lastReadTime");
    b.currentChapterIndex = jsonread::integer(o, "currentChapterIndex");
    b.currentPosition = jsonread::integer(o, "currentPosition");
    b.totalChapters = jsonread::integer(o, "totalChapters");
    b.fileSize = jsonread::integer(o, "fileSize");
    b.importTime = epubParseTime(o, "importTime");
    b.description = jsonread::optText(o, "description");
    b.publisher = jsonread::optText(o, "publisher");
    b.language = jsonread::optText(o, "language");
    b.subjects = strictTextList(o, "subjects");
    b.publishDate = jsonread::optText(o, "publishDate");
    b.rights = jsonread::optText(o, "rights");
    b.contributor = jsonread::optText(o, "contributor");
    b.identifier = jsonread::optText(o, "identifier");
    b.source = jsonread::optText(o, "source");
    return b;
}

Json EpubBookModel::toJson() const
{
    Json o = Json::object();
    o["id"] = jsonwrite::text(id);
    o["title"] = jsonwrite::text(title);
    o["author"] = jsonwrite::text(author);
    o["coverPath"] = jsonwrite::text(coverPath);
    o["filePath"] = jsonwrite::text(filePath);
    o["lastReadTime"] = jsonwrite::text(epubFormatTime(lastReadTime));
    o["currentChapterIndex"] = currentChapterIndex;
    o["currentPosition"] = currentPosition;
    o["totalChapters"] = totalChapters;
    o["fileSize"] = fileSize;
    o["importTime"] = jsonwrite::text(epubFormatTime(importTime));
    o["description"] = jsonwrite::text(description);
    o["publisher"] = jsonwrite::text(publisher);
    o["language"] = jsonwrite::text(language);
    o["subjects"] = jsonwrite::textList(subjects);
    o["publishDate"] = jsonwrite::text(publishDate);
    o["rights"] = jsonwrite::text(rights);
    o["contributor"] = jsonwrite::text(contributor);
    o["identifier"] = jsonwrite::text(identifier);
    o["source"] = jsonwrite::text(source);
    return o;
}

// An unset change means "keep", so a copy can replace an optional text but cannot clear one back
// to unset. Fields without a counterpart in Changes, such as id and filePath, carry over as they
// are.
EpubBookModel EpubBookModel::copyWith(const Changes &c) const
{
    EpubBookModel b = *this;
    if (c.currentChapterIndex)
        b.currentChapterIndex = *c.currentChapterIndex;
    if (c.currentPosition)
        b.currentPosition = *c.currentPosition;
    if (c.lastReadTime)
        b.lastReadTime = *c.lastReadTime;
    const auto keep = [](std::optional<QString> &field, const std::optional<QString> &value) {
        if (value)
            field = value;
    };
    keep(b.description, c.description);
    keep(b.publisher, c.publisher);
    keep(b.language, c.language);
    // Unlike the texts, the subjects can be emptied: a set but empty list replaces the old one.
    if (c.subjects)
        b.subjects = *c.subjects;
    keep(b.publishDate, c.publishDate);
    keep(b.rights, c.rights);
    keep(b.contributor, c.contributor);
    keep(b.identifier, c.identifier);
    keep(b.source, c.source);
    return b;
}

// The optionals are tested for being set, not for their text, so a publisher that is set to an
// empty string still counts. The author is left out of the test.
bool EpubBookModel::hasMetadata() const
{
    return description || publisher || language || publishDate || rights || contributor || identifier || source
        || !subjects.isEmpty();
}
