#include "modules/epub_reader/services/epub_package_reader.h"

#include "modules/epub_reader/services/epub_archive.h"
#include "modules/epub_reader/services/epub_fallback_service.h"
#include "modules/epub_reader/services/epub_html_text.h"
#include "modules/epub_reader/services/epub_service.h"
#include "modules/epub_reader/services/epub_text_decoding.h"
#include "modules/epub_reader/services/epub_toc_reader.h"
#include "modules/epub_reader/services/epub_xml.h"

#include <QHash>
#include <QSet>

namespace {

struct ManifestItem {
    QString id;
    QString path; ///< full entry path
    QString mediaType;
    QStringList properties;
};

QString folderOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QString join(const QString &folder, const QString &relative)
{
    return EpubFallbackService::_normalizePath(folder.isEmpty() ? relative : folder + QLatin1Char('/') + relative);
}

EpubXmlDocument parseEntry(EpubArchive &archive, const QString &name, const EpubXmlBudgets &budgets = {})
{
    if (!archive.contains(name))
        throw EpubError(("missing part: " + name).toStdString());
    return EpubXmlDocument::parse(archive.read(name), name, budgets);
}

QStringList texts(const EpubXmlElement &metadata, const QString &local)
{
    QStringList out;
    for (const auto &child : metadata.children)
        if (child->localName == local)
            out.append(child->text());
    return out;
}

/// What small files without a contents entry may cost to read for their titles at open.
constexpr qint64 maxTitleBytes = 2 * 1024 * 1024;

struct Resolved {
    QList<EpubContentsEntry> entries;
    QStringList unresolved;
    qsizetype leftOut = 0; ///< entries past the bound
};

/// The contents document's entries linked to chapters; a link to no file of the reading order is
/// kept aside. Throws (percent encoding) on a link the strict reader cannot decode.
Resolved resolveContents(const EpubToc &toc, const QString &tocPath, const QHash<QString, int> &chapterOfPath)
{
    Resolved r;
    const QString tocFolder = folderOf(tocPath);
    for (const EpubTocEntry &entry : toc.entries) {
        const qsizetype hash = entry.href.indexOf(QLatin1Char('#'));
        const QString pathPart = hash < 0 ? entry.href : entry.href.left(hash);
        std::optional<QString> fragment;
        if (hash >= 0 && hash + 1 < entry.href.size())
            fragment = entry.href.mid(hash + 1);
        const QString path = pathPart.isEmpty() ? tocPath : join(tocFolder, EpubPackageReader::decodeLink(pathPart));
        const auto chapter = chapterOfPath.constFind(path);
        if (chapter == chapterOfPath.constEnd())
            r.unresolved.append(path);
        else
            r.entries.append({ entry.label, entry.depth, *chapter, fragment });
    }
    return r;
}

/// The table of contents: the navigation document and the NCX in the book's order of preference
/// (an EPUB 2 package's NCX first, else the navigation document); one whose links all lead nowhere (or that cannot be
/// read) gives way to the other. Links that still lead nowhere are dropped, with one warning.
void readContents(EpubArchive &archive, const QList<ManifestItem> &ordered, const QHash<QString, ManifestItem> &items,
    const QString &spineToc, bool ncxFirst, const QHash<QString, int> &chapterOfPath, EpubPackage &book)
{
    std::optional<ManifestItem> nav, ncx;
    for (const ManifestItem &item : ordered) {
        if (!nav && item.properties.contains(QStringLiteral("nav")))
            nav = item;
    }
    if (items.contains(spineToc))
        ncx = items.value(spineToc);
    else
        for (const ManifestItem &item : ordered)
            if (!ncx && item.mediaType == QLatin1String("application/x-dtbncx+xml"))
                ncx = item;
    const int maxChapters = EpubArchive::defaultLimits().maxChapters;
    std::optional<Resolved> chosen;
    const std::pair<std::optional<ManifestItem>, bool> navFirst[] = { { nav, true }, { ncx, false } };
    const std::pair<std::optional<ManifestItem>, bool> ncxBefore[] = { { ncx, false }, { nav, true } };
    for (const auto &[candidate, isNav] : ncxFirst ? ncxBefore : navFirst) {
        if (!candidate)
            continue;
        Resolved resolved;
        try {
            if (!archive.contains(candidate->path))
                throw EpubError(("missing part: " + candidate->path).toStdString());
            // Read as a stream: a contents document of a million entries costs its bytes, not a tree.
            const QByteArray bytes = archive.read(candidate->path);
            const EpubToc toc = isNav ? EpubTocReader::readNav(bytes, candidate->path, maxChapters)
                                      : EpubTocReader::readNcx(bytes, candidate->path, maxChapters);
            resolved = resolveContents(toc, candidate->path, chapterOfPath);
            resolved.leftOut = toc.leftOut;
        } catch (const EpubError &e) {
            if (QString::fromUtf8(e.what()).contains(QStringLiteral("percent encoding")))
                throw;
            book.warnings.append(QStringLiteral("目录无法读取，已跳过: %1 (%2)").arg(candidate->path, e.what()));
            continue;
        }
        if (!resolved.entries.isEmpty()) {
            chosen = std::move(resolved);
            break;
        }
        book.warnings.append(QStringLiteral("目录的链接都不指向阅读顺序中的文件，已跳过: ") + candidate->path);
    }
    if (!chosen) {
        if (!nav && !ncx)
            book.warnings.append(QStringLiteral("书中没有目录，章节标题取自各章文件"));
        return;
    }
    if (!chosen->unresolved.isEmpty())
        book.warnings.append(QStringLiteral("目录中有 %1 个链接不指向阅读顺序中的文件，已忽略（第一个: %2）")
                                 .arg(chosen->unresolved.size())
                                 .arg(chosen->unresolved.first()));
    if (chosen->leftOut > 0)
        book.warnings.append(QStringLiteral("目录条目过多，只读取前 %1 条（另有 %2 条未读取）")
                                 .arg(chosen->entries.size() + chosen->unresolved.size())
                                 .arg(chosen->leftOut));
    book.contents = std::move(chosen->entries);
}

} // namespace

QString EpubPackageReader::decodeLink(const QString &href)
{
    for (const QChar c : href)
        if (c.unicode() > 0x7F)
            throw EpubError(("Illegal percent encoding in URI (character outside ASCII): " + href).toStdString());
    const std::optional<QString> decoded = EpubFallbackService::percentDecode(href);
    if (!decoded)
        throw EpubError(("Illegal percent encoding in URI: " + href).toStdString());
    return *decoded;
}

EpubPackage EpubPackageReader::read(const QString &filePath, bool withText, std::unique_ptr<EpubArchive> *keepArchive)
{
    std::unique_ptr<EpubArchive> archive = EpubArchive::open(filePath, EpubArchive::defaultLimits());
    // Encrypted text would show as pages of bytes.
    if (EpubService::isEncrypted(*archive))
        throw EpubError("encrypted book");
    const QString containerName = QStringLiteral("META-INF/container.xml");
    const EpubXmlDocument container = parseEntry(*archive, containerName);
    const EpubXmlElement *rootfile = container.root().firstByLocalName(QStringLiteral("rootfile"));
    if (!rootfile || rootfile->localAttribute(QStringLiteral("full-path")).isEmpty())
        throw EpubError("container without a package document");
    const QString opfPath = rootfile->localAttribute(QStringLiteral("full-path"));
    // Past the chapter bound the reading order's entries are only counted; manifest items past
    // the archive's entry bound cannot all name a file.
    const EpubXmlDocument opf = parseEntry(*archive, opfPath,
        { { QStringLiteral("itemref"), false, EpubArchive::defaultLimits().maxChapters },
            { QStringLiteral("item"), false, EpubArchive::defaultLimits().maxEntries } });
    const EpubXmlElement &package = opf.root();
    const QString opfFolder = folderOf(opfPath);

    EpubPackage book;
    const EpubXmlElement *metadata = package.firstByLocalName(QStringLiteral("metadata"));
    if (!metadata)
        throw EpubError("package document without metadata");
    const QStringList titles = texts(*metadata, QStringLiteral("title"));
    book.title = titles.isEmpty() ? QString() : titles.first();
    book.creators = texts(*metadata, QStringLiteral("creator"));
    const QStringList descriptions = texts(*metadata, QStringLiteral("description"));
    if (!descriptions.isEmpty())
        book.description = descriptions.last();
    book.publishers = texts(*metadata, QStringLiteral("publisher"));
    book.subjects = texts(*metadata, QStringLiteral("subject"));
    book.languages = texts(*metadata, QStringLiteral("language"));
    book.rights = texts(*metadata, QStringLiteral("rights"));
    book.sources = texts(*metadata, QStringLiteral("source"));
    book.dates = texts(*metadata, QStringLiteral("date"));
    book.contributors = texts(*metadata, QStringLiteral("contributor"));
    book.identifiers = texts(*metadata, QStringLiteral("identifier"));

    const EpubXmlElement *manifest = package.firstByLocalName(QStringLiteral("manifest"));
    if (!manifest)
        throw EpubError("package document without a manifest");
    QList<ManifestItem> ordered; ///< manifest order: where several items qualify, the first wins
    QHash<QString, ManifestItem> items;
    for (const EpubXmlElement *e : manifest->childrenByLocalName(QStringLiteral("item"))) {
        ManifestItem item{ e->localAttribute(QStringLiteral("id")),
            join(opfFolder, decodeLink(e->localAttribute(QStringLiteral("href")))),
            e->localAttribute(QStringLiteral("media-type")),
            e->localAttribute(QStringLiteral("properties")).split(QLatin1Char(' '), Qt::SkipEmptyParts) };
        ordered.append(item);
        items.insert(item.id, item);
    }
    const EpubXmlElement *spine = package.firstByLocalName(QStringLiteral("spine"));
    if (!spine)
        throw EpubError("package document without a spine");

    // The chapters: the files of the reading order, each once however often it is named.
    QHash<QString, int> chapterOfPath;
    QList<int> spineNumber; ///< each chapter's first place in the reading order, from 1
    const QList<const EpubXmlElement *> itemrefs = spine->childrenByLocalName(QStringLiteral("itemref"));
    for (qsizetype i = 0; i < itemrefs.size(); ++i) {
        const auto item = items.constFind(itemrefs[i]->localAttribute(QStringLiteral("idref")));
        if (item == items.constEnd() || chapterOfPath.contains(item->path))
            continue;
        if (!archive->contains(item->path)) {
            book.warnings.append(QStringLiteral("阅读顺序中的文件不存在，已跳过: ") + item->path);
            continue;
        }
        chapterOfPath.insert(item->path, int(book.chapters.size()));
        spineNumber.append(int(i + 1));
        book.chapters.append({ QString(), item->id, QString(), item->path });
    }
    book.chaptersLeftOut = opf.leftOut.value(QStringLiteral("itemref"));
    // Nothing to read here; the tolerant reader may still find the files (names with "\").
    if (book.chapters.isEmpty())
        throw EpubError("no file of the reading order is in the archive");

    const bool epub2 = package.children.empty()
        ? false
        : package.children.front()->localAttribute(QStringLiteral("version")).startsWith(QLatin1Char('2'));
    readContents(*archive, ordered, items, spine->localAttribute(QStringLiteral("toc")), epub2, chapterOfPath, book);
    for (const EpubContentsEntry &entry : std::as_const(book.contents)) {
        QString &label = book.chapters[entry.chapterIndex].label;
        if (label.isEmpty())
            label = entry.label;
    }

    // A file no entry names is titled by its own title or heading; those are read now only
    // when they are few and small, the rest keep the numbered title.
    const bool openForReading = withText || keepArchive;
    qint64 titleBudget = openForReading ? maxTitleBytes : 0;
    for (qsizetype i = 0; i < book.chapters.size(); ++i) {
        EpubPackage::Chapter &chapter = book.chapters[i];
        if (withText)
            chapter.html = EpubTextDecoding::decodeChapter(archive->read(chapter.entry));
        if (!chapter.label.isEmpty())
            continue;
        const qint64 size = archive->declaredSize(chapter.entry);
        if (!withText && size >= 0 && size <= titleBudget) {
            titleBudget -= size;
            try {
                chapter.label = EpubHtmlText::titleOf(EpubTextDecoding::decodeChapter(archive->read(chapter.entry)));
            } catch (const EpubError &) {
                // The chapter says so where it opens.
            }
        } else if (withText) {
            chapter.label = EpubHtmlText::titleOf(chapter.html);
        }
        if (chapter.label.isEmpty())
            chapter.label = EpubFallbackService::numberedTitle(spineNumber[i]);
    }
    // An entry without text of its own (a picture link) shows its chapter's title.
    for (EpubContentsEntry &entry : book.contents)
        if (entry.label.isEmpty())
            entry.label = book.chapters[entry.chapterIndex].label;

    // Cover: the EPUB 3 cover-image item, else the EPUB 2 cover meta.
    std::optional<ManifestItem> coverItem;
    for (const ManifestItem &item : std::as_const(ordered))
        if (!coverItem && item.properties.contains(QStringLiteral("cover-image")))
            coverItem = item;
    if (!coverItem) {
        for (const auto &child : metadata->children) {
            if (child->localName == QLatin1String("meta")
                && child->localAttribute(QStringLiteral("name")) == QLatin1String("cover")) {
                const QString id = child->localAttribute(QStringLiteral("content"));
                if (items.contains(id))
                    coverItem = items.value(id);
                break;
            }
        }
    }
    if (coverItem && !keepArchive && archive->contains(coverItem->path))
        book.cover = QImage::fromData(archive->read(coverItem->path));
    if (keepArchive)
        *keepArchive = std::move(archive);
    return book;
}
