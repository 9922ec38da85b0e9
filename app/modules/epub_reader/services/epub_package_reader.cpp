#include "modules/epub_reader/services/epub_package_reader.h"

#include "modules/epub_reader/services/epub_archive.h"
#include "modules/epub_reader/services/epub_fallback_service.h"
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
    // The chapters come from the contents, so the reading order's entries are not kept; nor are
    // manifest items past the archive's entry bound (they cannot all name a file).
    const EpubXmlDocument opf = parseEntry(*archive, opfPath,
        { { QStringLiteral("itemref"), false, 0 },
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
    QSet<QString> manifestPaths;
    for (const EpubXmlElement *e : manifest->childrenByLocalName(QStringLiteral("item"))) {
        ManifestItem item{ e->localAttribute(QStringLiteral("id")),
            join(opfFolder, decodeLink(e->localAttribute(QStringLiteral("href")))),
            e->localAttribute(QStringLiteral("media-type")),
            e->localAttribute(QStringLiteral("properties")).split(QLatin1Char(' '), Qt::SkipEmptyParts) };
        manifestPaths.insert(item.path);
        ordered.append(item);
        items.insert(item.id, item);
    }
    const EpubXmlElement *spine = package.firstByLocalName(QStringLiteral("spine"));
    if (!spine)
        throw EpubError("package document without a spine");

    // Table of contents: the EPUB 3 navigation document, else the NCX the spine names.
    std::optional<ManifestItem> tocItem;
    bool isNav = false;
    for (const ManifestItem &item : std::as_const(ordered)) {
        if (item.properties.contains(QStringLiteral("nav"))) {
            tocItem = item;
            isNav = true;
            break;
        }
    }
    if (!tocItem) {
        const QString tocId = spine->localAttribute(QStringLiteral("toc"));
        if (items.contains(tocId))
            tocItem = items.value(tocId);
        else
            for (const ManifestItem &item : std::as_const(ordered))
                if (!tocItem && item.mediaType == QLatin1String("application/x-dtbncx+xml"))
                    tocItem = item;
    }
    if (!tocItem)
        throw EpubError("no table of contents");
    if (!archive->contains(tocItem->path))
        throw EpubError(("missing part: " + tocItem->path).toStdString());
    const int maxChapters = EpubArchive::defaultLimits().maxChapters;
    // Read as a stream: a contents document of a million entries costs its bytes, not a tree.
    const QByteArray tocBytes = archive->read(tocItem->path);
    const EpubToc toc = isNav ? EpubTocReader::readNav(tocBytes, tocItem->path, maxChapters)
                              : EpubTocReader::readNcx(tocBytes, tocItem->path, maxChapters);
    book.chaptersLeftOut = toc.leftOut;
    const QString tocFolder = folderOf(tocItem->path);
    // A file several entries link to is read and decoded once; the entries share its text.
    QHash<QString, QString> textOfPath;
    for (const EpubTocEntry &entry : toc.entries) {
        const int hash = entry.href.indexOf(QLatin1Char('#'));
        const QString pathPart = hash < 0 ? entry.href : entry.href.left(hash);
        std::optional<QString> fragment;
        if (hash >= 0)
            fragment = entry.href.mid(hash + 1);
        const QString path = join(tocFolder, decodeLink(pathPart));
        if (!manifestPaths.contains(path))
            throw EpubError(("link to a file absent from the manifest: " + path).toStdString());
        if (!withText) {
            if (!archive->contains(path))
                throw EpubError(("entry not found: " + path).toStdString());
            book.chapters.append({ entry.label, fragment, QString(), path });
            continue;
        }
        auto text = textOfPath.find(path);
        if (text == textOfPath.end())
            text = textOfPath.insert(path, EpubTextDecoding::decodeChapter(archive->read(path)));
        book.chapters.append({ entry.label, fragment, *text, path });
    }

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
