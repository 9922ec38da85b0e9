/*
 * Renders a book described by plain fields into the bytes of an EPUB archive. A test fills or
 * edits the fields, build() writes the container, the package document and the table of contents
 * from them and passes the entries to WordbookZipWriter, and writeTo() puts the result on disk.
 * Nothing is cached, so a field changed between two calls shows in the next archive. The chapter
 * hrefs tie the parts together: manifest, table of contents and, by default, the entry names come
 * from them.
 */
#pragma once

#include "modules/wordbook_words/wordbook_zip_writer.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

/// EPUB archives built in the test: a container, a package document, chapter files and a table of
/// contents, each part replaceable so a case can break exactly one thing.
struct EpubBuilder {
    // A null body leaves the file out of the archive while the manifest and the contents still
    // list it; an empty but non-null body is stored as an empty file.
    struct Chapter {
        QString href; ///< as written in the manifest and the table of contents
        QString entry; ///< the archive entry name (the decoded href under OEBPS/ by default)
        QByteArray body;
        QString label;
    };

    QString title = QStringLiteral("Война и мир");
    QString creator = QStringLiteral("Лев Толстой");
    // Inserted into the metadata unescaped, so it has to be well-formed XML; title and creator are
    // plain text that opf() escapes.
    QString extraMetadata = QStringLiteral("<dc:language>ru</dc:language><dc:publisher>Азбука</dc:publisher>"
                                           "<dc:subject>Роман</dc:subject><dc:subject>Классика</dc:subject>");
    QList<Chapter> chapters;
    bool epub3 = true;
    // Must end in the colon: opf() cuts the last character to name the namespace, so "opf:" gives
    // xmlns:opf.
    QString prefix; ///< e.g. "opf:" on the structural elements
    std::optional<QByteArray> cover; ///< PNG bytes of a cover item
    QList<QPair<QString, QByteArray>> extraEntries;
    bool withContainer = true;
    bool backslashNames = false; ///< entries stored with "\" separators
    QString opfFolder = QStringLiteral("OEBPS");

    static QByteArray xhtml(const QString &title, const QString &body)
    {
        return QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"
            "<head><title>%1</title></head><body>%2</body></html>")
            .arg(title, body)
            .toUtf8();
    }

    EpubBuilder &addChapter(const QString &href, const QString &label, const QByteArray &body, QString entry = {})
    {
        // The braces follow the field order of Chapter, not the parameter order; entry and label
        // are both strings, so a swap would still compile.
        chapters.append({ href, entry, body, label });
        return *this;
    }

    /// Three chapters of short Reroror paragraphs.
    static EpubBuilder sample()
    {
        EpubBuilder b;
        for (int i = 1; i <= 3; ++i)
            b.addChapter(QStringLiteral("text/ch%1.xhtml").arg(i), QStringLiteral("Глава %1").arg(i),
                xhtml(QStringLiteral("Глава %1").arg(i),
                    QStringLiteral("<h1>Глава %1</h1><p>Первый абзац главы %1.</p><p>Второй абзац.</p>").arg(i)));
        return b;
    }

    // Ends in a slash or is empty, so names can be appended directly: "OEBPS" gives
    // "OEBPS/content.opf", an empty folder "content.opf".
    QString folder() const { return opfFolder.isEmpty() ? QString() : opfFolder + QLatin1Char('/'); }

    QByteArray opf() const
    {
        const QString p = prefix;
        QString manifest, spine;
        for (int i = 0; i < chapters.size(); ++i) {
            // A manifest item names a file, so the fragment is cut: "a.xhtml#p2" is listed as
            // "a.xhtml". The href is filled in last, which keeps percent escapes in it from being
            // taken for place markers.
            manifest += QStringLiteral("<%1item id=\"c%2\" href=\"%3\" media-type=\"application/xhtml+xml\"/>")
                            .arg(p)
                            .arg(i + 1)
                            .arg(chapters[i].href.section(QLatin1Char('#'), 0, 0).toHtmlEscaped());
            spine += QStringLiteral("<%1itemref idref=\"c%2\"/>").arg(p).arg(i + 1);
        }
        if (epub3)
            manifest += QStringLiteral("<%1item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
                                       "properties=\"nav\"/>")
                            .arg(p);
        else
            manifest += QStringLiteral("<%1item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>")
                            .arg(p);
        QString coverMeta;
        if (cover) {
            manifest += QStringLiteral("<%1item id=\"cover-img\" href=\"images/cover.png\" media-type=\"image/png\"/>")
                            .arg(p);
            coverMeta = QStringLiteral("<meta name=\"cover\" content=\"cover-img\"/>");
        }
        // The first arg() call fills %1 to %9 in one pass, leaving %10 for the spine. The second
        // call replaces the lowest marker it finds, so an escape such as %20 in an href survives,
        // being higher than 10.
        return QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<%1package xmlns%2=\"http://www.idpf.org/2007/opf\" version=\"%3\" unique-identifier=\"uid\">"
            "<%1metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
            "<dc:title>%4</dc:title><dc:creator>%5</dc:creator><dc:identifier id=\"uid\">urn:test:1</dc:identifier>%6%7"
            "</%1metadata><%1manifest>%8</%1manifest><%1spine%9>%10</%1spine></%1package>")
            .arg(p, p.isEmpty() ? QString() : QStringLiteral(":") + p.chopped(1),
                epub3 ? QStringLiteral("3.0") : QStringLiteral("2.0"), title.toHtmlEscaped(), creator.toHtmlEscaped(),
                extraMetadata, coverMeta, manifest, epub3 ? QString() : QStringLiteral(" toc=\"ncx\""))
            .arg(spine)
            .toUtf8();
    }

    QByteArray nav() const
    {
        QString items;
        // Hrefs keep their fragments here. They need no folder, because the contents file lies
        // beside content.opf.
        for (const Chapter &c : chapters)
            items += QStringLiteral("<li><a href=\"%1\">%2</a></li>")
                         .arg(c.href.toHtmlEscaped(), c.label.toHtmlEscaped());
        return QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" "
            "xmlns:epub=\"http://www.idpf.org/2007/ops\"><body><nav epub:type=\"toc\"><ol>%1</ol></nav>"
            "</body></html>")
            .arg(items)
            .toUtf8();
    }

    QByteArray ncx() const
    {
        QString points;
        for (int i = 0; i < chapters.size(); ++i)
            points += QStringLiteral("<navPoint id=\"p%1\" playOrder=\"%1\"><navLabel><text>%2</text></navLabel>"
                                     "<content src=\"%3\"/></navPoint>")
                          .arg(i + 1)
                          .arg(chapters[i].label.toHtmlEscaped(), chapters[i].href.toHtmlEscaped());
        return QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" "
            "version=\"2005-1\"><navMap>%1</navMap></ncx>")
            .arg(points)
            .toUtf8();
    }

    QByteArray build() const
    {
        QList<WordbookZipWriter::Entry> entries;
        // The EPUB container format requires this entry to come first.
        entries.append({ QStringLiteral("mimetype"), "application/epub+zip" });
        if (withContainer)
            entries.append({ QStringLiteral("META-INF/container.xml"),
                QStringLiteral("<?xml version=\"1.0\"?><container version=\"1.0\" "
                               "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
                               "<rootfile full-path=\"%1content.opf\" media-type=\"application/oebps-package+xml\"/>"
                               "</rootfiles></container>")
                    .arg(folder())
                    .toUtf8() });
        // Applied to the contents file, the chapters and the cover only. The container and
        // content.opf keep forward slashes, so the package is found and just the files it refers
        // to are stored differently.
        const auto name = [&](QString n) {
            if (backslashNames)
                n.replace(QLatin1Char('/'), QLatin1Char('\\'));
            return n;
        };
        entries.append({ folder() + QStringLiteral("content.opf"), opf() });
        entries.append({ name(folder() + (epub3 ? QStringLiteral("nav.xhtml") : QStringLiteral("toc.ncx"))),
            epub3 ? nav() : ncx() });
        for (const Chapter &c : chapters) {
            if (c.body.isNull())
                continue; // a chapter the manifest lists but the archive lacks
            QString entry = c.entry;
            // Percent escapes are decoded, so "text/ch%201.xhtml" is stored as "OEBPS/text/ch
            // 1.xhtml". A fragment is not cut, so a chapter whose href has one needs its entry
            // set.
            if (entry.isEmpty())
                entry = folder() + QUrl::fromPercentEncoding(c.href.toUtf8());
            entries.append({ name(entry), c.body });
        }
        if (cover)
            entries.append({ name(folder() + QStringLiteral("images/cover.png")), *cover });
        // These names are taken as they stand, without the folder or the backslash conversion.
        entries += extraEntries;
        return WordbookZipWriter::build(entries);
    }

    /// Writes the archive to `path` and returns the path.
    QString writeTo(const QString &path) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(build());
        return path;
    }

    // One flat colour in a lossless format, so a decoded pixel can be compared with the colour
    // passed in.
    static QByteArray png(QSize size = QSize(60, 90), QColor colour = Qt::darkCyan)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
};
