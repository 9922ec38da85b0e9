#include "modules/epub_reader/services/epub_fallback_service.h"

#include "framework/app_paths.h"
#include "framework/clock.h"
#include "framework/worker.h"
#include "modules/epub_reader/services/epub_archive.h"
#include "modules/epub_reader/services/epub_chapter_texts.h"
#include "modules/epub_reader/services/epub_service.h"
#include "modules/epub_reader/services/epub_text_decoding.h"
#include "modules/epub_reader/services/epub_xml.h"
#include "utils/log_utils.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QtConcurrent>

namespace {

void note(QList<EpubFallbackService::LogLine> &log, const QString &text, bool error = false)
{
    log.append({ error, text });
}

// Decodes strictly before parsing, so bytes in another encoding end as an EpubError naming the
// document instead of reaching the XML parser as garbled text.
EpubXmlDocument parseUtf8Document(const QByteArray &bytes, const QString &what, const EpubXmlBudgets &budgets = {})
{
    const std::optional<QString> text = EpubTextDecoding::strictUtf8(bytes);
    if (!text)
        throw EpubError(("not UTF-8: " + what).toStdString());
    return EpubXmlDocument::parseText(*text, what, budgets);
}

/// The package document with its reading order bounded (past the chapter bound its entries are
/// only counted) and its manifest too: an archive holds no more files than its entry bound.
EpubXmlDocument parsePackage(const QByteArray &bytes, const QString &what)
{
    const EpubLimits &limits = EpubArchive::defaultLimits();
    // What the itemref bound cuts off is counted in the document's leftOut, which chaptersBlocking
    // reports.
    return parseUtf8Document(bytes, what,
        { { QStringLiteral("itemref"), true, limits.maxChapters },
            { QStringLiteral("item"), true, limits.maxEntries } });
}

// A value here means only that the element exists. The callers' value_or therefore replaces a
// missing title, not one whose text is empty.
std::optional<QString> textOf(const EpubXmlElement *metadata, const char *name)
{
    if (!metadata)
        return std::nullopt;
    const EpubXmlElement *e = metadata->firstByQualifiedName(QString::fromLatin1(name));
    if (!e)
        return std::nullopt;
    return e->text();
}

QString folderOf(const QString &opfPath)
{
    // "OEBPS/content.opf" gives "OEBPS". A package document at the archive root gives an empty
    // folder, and resolve then adds no slash.
    const int slash = opfPath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : opfPath.left(slash);
}

} // namespace

std::optional<QString> EpubFallbackService::percentDecode(const QString &text)
{
    // Bytes are gathered first and decoded together, because one character may take several
    // escapes: "%E7%AB%A0" is three bytes but the single character "章".
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() > 0x7F)
            return std::nullopt;
        if (c != QLatin1Char('%')) {
            bytes.append(char(c.unicode()));
            continue;
        }
        const auto isHex = [](QChar h) {
            return (h >= QLatin1Char('0') && h <= QLatin1Char('9')) || (h >= QLatin1Char('a') && h <= QLatin1Char('f'))
                || (h >= QLatin1Char('A') && h <= QLatin1Char('F'));
        };
        // Both digits must lie inside the text: "%41" passes (0 + 2 < 3), while "a%4" is refused
        // (1 + 2 >= 3).
        if (i + 2 >= text.size() || !isHex(text.at(i + 1)) || !isHex(text.at(i + 2)))
            return std::nullopt;
        const int value = text.mid(i + 1, 2).toInt(nullptr, 16);
        bytes.append(char(value));
        // Skips the two digits; the loop's own step moves past the last of them.
        i += 2;
    }
    return EpubTextDecoding::strictUtf8(bytes);
}

// Tries three readings in turn: the strict decoding, the decoding after stray percent signs are
// dropped, and the text as it was given. It always returns something to look up, so a bad href
// costs at most one unresolved reference.
QString EpubFallbackService::_safeDecodeUri(const QString &text, QList<LogLine> *log)
{
    if (const std::optional<QString> decoded = percentDecode(text))
        return *decoded;
    static const QRegularExpression broken(QStringLiteral("%([^0-9A-Fa-f]|$)"));
    // Only the character right after the sign is tested, so "%4z" does not count as broken. Text
    // refused for that, for a raw non-ASCII character or for bytes that are not UTF-8 goes back
    // unchanged and without a log line.
    if (!broken.match(text).hasMatch())
        return text;
    QString repaired;
    qsizetype from = 0;
    // Each match loses its percent sign and keeps the character behind it: "100%.html" becomes
    // "100.html". In "50%%20off" the match takes both signs and puts one back, leaving "50%20off",
    // which then decodes to "50 off".
    for (QRegularExpressionMatchIterator it = broken.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        repaired += QStringView(text).mid(from, m.capturedStart() - from);
        repaired += m.captured(1);
        from = m.capturedEnd();
    }
    repaired += QStringView(text).mid(from);
    if (const std::optional<QString> decoded = percentDecode(repaired))
        return *decoded;
    if (log)
        note(*log, QStringLiteral("URI 解码失败，使用原始值: %1, 错误: Illegal percent encoding").arg(text));
    return text;
}

// Works on segments, with either slash as separator, and joins them with "/". Empty and "."
// segments vanish, so "/OEBPS//text/../a.html" becomes "OEBPS/a.html", with no leading slash.
QString EpubFallbackService::_normalizePath(const QString &path)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QStringList out;
    for (const QString &segment : path.split(separators)) {
        if (segment.isEmpty() || segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            // Above the archive root there is nothing to remove: the path stays inside it.
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out.append(segment);
    }
    return out.join(QLatin1Char('/'));
}

// Asks for the name directly first and scans all entry names only on a miss, to find those stored
// with backslashes. The scan returns the stored spelling, not the unified one, because the result
// is handed to archive.read. The callers recognise a miss by isNull.
QString EpubFallbackService::_findFileInArchive(const EpubArchive &archive, const QString &path)
{
    QString wanted = path;
    wanted.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (archive.contains(wanted))
        return wanted;
    for (const QString &name : archive.entryNames()) {
        QString unified = name;
        unified.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (unified == wanted)
            return name;
    }
    return {};
}

QString EpubFallbackService::resolve(const QString &opfPath, const QString &href)
{
    const QString folder = folderOf(opfPath);
    // With "OEBPS/content.opf", the href "../images/c.jpg" becomes "images/c.jpg". The href must
    // already be percent-decoded, as nothing here decodes it.
    return _normalizePath(folder.isEmpty() ? href : folder + QLatin1Char('/') + href);
}

// The path comes back as the container writes it, neither decoded nor normalised, and may name an
// entry the archive lacks. Callers must check contains before they read it.
std::optional<QString> EpubFallbackService::_findOpfPath(EpubArchive &archive)
{
    const QString containerName = QStringLiteral("META-INF/container.xml");
    if (!archive.contains(containerName))
        return std::nullopt;
    try {
        const EpubXmlDocument doc = parseUtf8Document(archive.read(containerName), containerName);
        const EpubXmlElement *rootfile = doc.root().firstByQualifiedName(QStringLiteral("rootfile"));
        if (!rootfile || !rootfile->hasAttribute(QStringLiteral("full-path")))
            return std::nullopt;
        return rootfile->attribute(QStringLiteral("full-path"));
    } catch (const EpubError &) {
        // A container that cannot be read or parsed counts as one that names no package document,
        // so the callers take their ordinary "not found" path.
        return std::nullopt;
    }
}

// Follows the cover by id: the "cover" meta's content names a manifest item, whose href leads to
// the image entry. No value means that some link of this chain is missing; failing to read the
// image or write the file throws instead, and parseBlocking catches that apart from its other
// errors.
std::optional<QString> EpubFallbackService::_extractCoverImage(
    EpubArchive &archive, const EpubXmlDocument &document, const QString &opfPath, const QString &bookFilePath)
{
    const EpubXmlElement *meta = nullptr;
    for (const EpubXmlElement *m : document.root().allByQualifiedName(QStringLiteral("meta"))) {
        if (m->attribute(QStringLiteral("name")) == QLatin1String("cover")) {
            meta = m;
            break;
        }
    }
    if (!meta || !meta->hasAttribute(QStringLiteral("content")))
        return std::nullopt;
    const QString coverId = meta->attribute(QStringLiteral("content"));
    const EpubXmlElement *manifest = document.root().firstByQualifiedName(QStringLiteral("manifest"));
    if (!manifest)
        return std::nullopt;
    const EpubXmlElement *item = nullptr;
    for (const EpubXmlElement *i : manifest->allByQualifiedName(QStringLiteral("item"))) {
        if (i->hasAttribute(QStringLiteral("id")) && i->attribute(QStringLiteral("id")) == coverId) {
            item = i;
            break;
        }
    }
    if (!item || !item->hasAttribute(QStringLiteral("href")))
        return std::nullopt;
    const QString entry
        = _findFileInArchive(archive, resolve(opfPath, _safeDecodeUri(item->attribute(QStringLiteral("href")))));
    if (entry.isNull())
        return std::nullopt;
    const QByteArray bytes = archive.read(entry);
    const QString folder = QDir(fw::AppPaths::documentsDir()).filePath(QStringLiteral("epub_covers"));
    if (!QDir().mkpath(folder))
        throw EpubError("cannot create the cover folder");
    // Named by the same hash of the book's path that parseBlocking uses as the book's id, so
    // parsing the book again replaces its cover instead of adding a second one.
    const QString target = QDir(folder).filePath(epubPathHashText(bookFilePath) + QStringLiteral(".jpg"));
    // QSaveFile puts the new content in place only on commit, so a failed write leaves an earlier
    // cover as it was.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EpubError(("cannot write the cover: " + file.errorString()).toStdString());
    return target;
}

std::optional<EpubBookModel> EpubFallbackService::parseBlocking(const QString &filePath, QList<LogLine> &log)
{
    note(log, QStringLiteral("启动兼容模式解析: ") + filePath);
    // A missing path or a folder ends here, with only the opening line in the log.
    if (!QFileInfo(filePath).isFile())
        return std::nullopt;
    try {
        std::unique_ptr<EpubArchive> archive = EpubArchive::open(filePath, EpubArchive::defaultLimits());
        // Throwing leads to the catch at the end, which logs the refusal as an error; a plain
        // return would leave no reason in the log.
        if (EpubService::isEncrypted(*archive))
            throw EpubError("encrypted book");
        const std::optional<QString> opfPath = _findOpfPath(*archive);
        if (!opfPath) {
            note(log, QStringLiteral("未找到 OPF 文件"));
            return std::nullopt;
        }
        if (!archive->contains(*opfPath))
            return std::nullopt;
        const EpubXmlDocument doc = parsePackage(archive->read(*opfPath), *opfPath);
        const EpubXmlElement *metadata = doc.root().firstByQualifiedName(QStringLiteral("metadata"));
        EpubBookModel book;
        // Title and author get a placeholder when their element is missing. The other fields stay
        // without a value, so "not given" remains distinguishable.
        book.title = textOf(metadata, "dc:title").value_or(QStringLiteral("未知标题"));
        book.author = textOf(metadata, "dc:creator").value_or(QStringLiteral("未知作者"));
        book.description = textOf(metadata, "dc:description");
        book.publisher = textOf(metadata, "dc:publisher");
        book.language = textOf(metadata, "dc:language");
        book.publishDate = textOf(metadata, "dc:date");
        book.rights = textOf(metadata, "dc:rights");
        book.contributor = textOf(metadata, "dc:contributor");
        book.identifier = textOf(metadata, "dc:identifier");
        book.source = textOf(metadata, "dc:source");
        if (metadata) {
            for (const EpubXmlElement *s : metadata->allByQualifiedName(QStringLiteral("dc:subject"))) {
                const QString text = s->text();
                if (!text.isEmpty())
                    book.subjects.append(text);
            }
        }
        note(log,
            QStringLiteral("兼容模式提取到元数据: description=%1, publisher=%2, language=%3")
                .arg(book.description ? QStringLiteral("有") : QStringLiteral("无"),
                    book.publisher.value_or(QStringLiteral("null")), book.language.value_or(QStringLiteral("null"))));
        // The cover has a try of its own: if it fails, the book is still returned without one, and
        // the log line is not marked as an error.
        try {
            book.coverPath = _extractCoverImage(*archive, doc, *opfPath, filePath);
        } catch (const std::exception &e) {
            note(log, QStringLiteral("封面提取失败: ") + QString::fromUtf8(e.what()));
        }
        const EpubXmlElement *spine = doc.root().firstByQualifiedName(QStringLiteral("spine"));
        // Counts the itemrefs themselves, including those chaptersBlocking skips (no idref,
        // unknown id, missing or repeated entry), so this number can be larger than that list.
        const qsizetype itemrefs = spine ? spine->allByQualifiedName(QStringLiteral("itemref")).size() : 0;
        book.totalChapters = qMin<qsizetype>(itemrefs, EpubArchive::defaultLimits().maxChapters);
        // The id depends on the file's path, not on the book's dc:identifier.
        book.id = epubPathHashText(filePath);
        book.filePath = filePath;
        book.fileSize = QFileInfo(filePath).size();
        return book;
    } catch (const std::exception &e) {
        note(log, QStringLiteral("兼容模式解析失败: ") + QString::fromUtf8(e.what()), true);
        return std::nullopt;
    }
}

// Walks the spine in one of two ways. Without `lazyTexts` each chapter is read and decoded during
// the walk, and an exception from one discards the whole list. With it the texts stay unread and
// the open archive passes to the EpubChapterTexts. An early return or an exception leaves
// `*lazyTexts` untouched, so callers should start it at null.
QList<EpubChapterModel> EpubFallbackService::chaptersBlocking(
    const QString &filePath, QList<LogLine> &log, qsizetype *leftOut, std::shared_ptr<EpubChapterTexts> *lazyTexts)
{
    if (!QFileInfo(filePath).isFile())
        return {};
    try {
        std::unique_ptr<EpubArchive> archive = EpubArchive::open(filePath, EpubArchive::defaultLimits());
        if (EpubService::isEncrypted(*archive))
            throw EpubError("encrypted book");
        const std::optional<QString> opfPath = _findOpfPath(*archive);
        if (!opfPath || !archive->contains(*opfPath))
            return {};
        const EpubXmlDocument doc = parsePackage(archive->read(*opfPath), *opfPath);
        QHash<QString, QString> manifestTable;
        if (const EpubXmlElement *manifest = doc.root().firstByQualifiedName(QStringLiteral("manifest"))) {
            for (const EpubXmlElement *item : manifest->allByQualifiedName(QStringLiteral("item"))) {
                // Hrefs are stored decoded but not yet joined to the package folder. Insert
                // replaces, so the last of several items with one id wins.
                if (item->hasAttribute(QStringLiteral("id")) && item->hasAttribute(QStringLiteral("href")))
                    manifestTable.insert(item->attribute(QStringLiteral("id")),
                        _safeDecodeUri(item->attribute(QStringLiteral("href")), &log));
            }
        }
        const EpubXmlElement *spine = doc.root().firstByQualifiedName(QStringLiteral("spine"));
        if (!spine)
            return {};
        QList<EpubChapterModel> chapters;
        const QList<const EpubXmlElement *> itemrefs = spine->allByQualifiedName(QStringLiteral("itemref"));
        const qsizetype kept = itemrefs.size();
        // If the bound were 3 and the spine had 5 itemrefs, kept would be 3 and unread 2.
        const qsizetype unread = doc.leftOut.value(QStringLiteral("itemref"));
        if (leftOut)
            *leftOut = unread;
        if (unread > 0)
            note(log, QStringLiteral("章节过多，只读取前 %1 章（另有 %2 章未读取）").arg(kept).arg(unread));
        // An entry the reading order names again is the chapter it already is.
        QSet<QString> seen;
        QStringList entries;
        for (qsizetype i = 0; i < kept; ++i) {
            const EpubXmlElement *ref = itemrefs[i];
            if (!ref->hasAttribute(QStringLiteral("idref")))
                continue;
            const QString idref = ref->attribute(QStringLiteral("idref"));
            const auto link = manifestTable.constFind(idref);
            if (link == manifestTable.constEnd())
                continue;
            const QString entry = _findFileInArchive(*archive, resolve(*opfPath, *link));
            // Repeats are judged by the stored entry name, so "a.html" and "./a.html" under
            // different ids are one chapter.
            if (entry.isNull() || seen.contains(entry))
                continue;
            seen.insert(entry);
            // Must grow in step with `chapters`: EpubChapterTexts finds an entry by the chapter's
            // position in this list, not by its spine index.
            entries.append(entry);
            // The number is the place in the spine: if the second itemref is skipped, the titles
            // run 1, 3.
            chapters.append({ numberedTitle(i + 1),
                lazyTexts ? QString() : EpubTextDecoding::decodeChapter(archive->read(entry)), i, idref });
        }
        // Has to follow the loop, which still looks names up in the archive; the move leaves
        // `archive` null.
        if (lazyTexts)
            *lazyTexts = std::make_shared<EpubChapterTexts>(std::move(archive), std::move(entries));
        return chapters;
    } catch (const std::exception &e) {
        note(log, QStringLiteral("兼容模式获取章节失败: ") + QString::fromUtf8(e.what()), true);
        return {};
    }
}

// An error line goes out twice, once as a log entry and once through printErrorStack with the tag
// in front.
void EpubFallbackService::writeLog(const QList<LogLine> &log, const QString &logTag)
{
    for (const LogLine &line : log) {
        if (line.error) {
            LogUtils::printLog(logTag, line.text, {}, LogLevel::error);
            LogUtils::printErrorStack(logTag + QStringLiteral(": ") + line.text, {});
        } else {
            LogUtils::printLog(logTag, line.text);
        }
    }
}

QCoro::Task<std::optional<EpubBookModel>> EpubFallbackService::parseEpubFile(QString filePath)
{
    struct Result {
        std::optional<EpubBookModel> book;
        QList<LogLine> log;
    };
    QFuture<Result> work = QtConcurrent::run([filePath] {
        Result r;
        r.book = parseBlocking(filePath, r.log);
        return r;
    });
    Result result = co_await fw::afterWork(std::move(work));
    writeLog(result.log, tag);
    if (result.book) {
        result.book->lastReadTime = fw::Clock::instance().now();
        result.book->importTime = result.book->lastReadTime;
    }
    co_return result.book;
}

// Gives the chapters with their texts already read and drops the count of those left out;
// readChapters keeps it.
QCoro::Task<QList<EpubChapterModel>> EpubFallbackService::getChapters(QString filePath)
{
    EpubChapterList list = co_await readChapters(std::move(filePath));
    co_return list.chapters;
}

QCoro::Task<EpubOpenedChapters> EpubFallbackService::openChapters(QString filePath)
{
    struct Result {
        EpubOpenedChapters opened;
        QList<LogLine> log;
    };
    QFuture<Result> work = QtConcurrent::run([filePath] {
        Result r;
        r.opened.list.chapters = chaptersBlocking(filePath, r.log, &r.opened.list.leftOut, &r.opened.texts);
        return r;
    });
    Result result = co_await fw::afterWork(std::move(work));
    writeLog(result.log, tag);
    co_return result.opened;
}

QCoro::Task<EpubChapterList> EpubFallbackService::readChapters(QString filePath)
{
    struct Result {
        EpubChapterList list;
        QList<LogLine> log;
    };
    QFuture<Result> work = QtConcurrent::run([filePath] {
        Result r;
        r.list.chapters = chaptersBlocking(filePath, r.log, &r.list.leftOut);
        return r;
    });
    Result result = co_await fw::afterWork(std::move(work));
    writeLog(result.log, tag);
    co_return result.list;
}
