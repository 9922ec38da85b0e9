#include "modules/epub_reader/services/epub_toc_reader.h"

#include "modules/epub_reader/services/epub_archive.h"

#include <QXmlStreamReader>

#include <functional>

namespace {

constexpr int maxDepth = 256;
constexpr int maxElements = 1'000'000;

/// One pass over the document's tokens; `visit` sees each with the element depth (the document
/// element is 1).
void stream(const QByteArray &bytes, const QString &what, const std::function<void(QXmlStreamReader &, int)> &visit)
{
    QXmlStreamReader reader(bytes);
    int depth = 0;
    int count = 0;
    bool any = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > maxDepth || ++count > maxElements)
                throw EpubError(("XML too deep or too large: " + what).toStdString());
            any = true;
            visit(reader, depth);
        } else if (token == QXmlStreamReader::EndElement) {
            visit(reader, depth);
            --depth;
        } else if (token == QXmlStreamReader::Characters || token == QXmlStreamReader::EntityReference) {
            visit(reader, depth);
        }
    }
    if (reader.hasError() && reader.error() != QXmlStreamReader::NoError)
        throw EpubError(("broken XML in " + what + ": " + reader.errorString()).toStdString());
    if (!any)
        throw EpubError(("empty XML document: " + what).toStdString());
}

/// The text of an element being captured: its characters and unknown entities as written.
void appendText(QXmlStreamReader &reader, QString &out)
{
    if (reader.tokenType() == QXmlStreamReader::Characters)
        out += reader.text();
    else if (reader.tokenType() == QXmlStreamReader::EntityReference)
        out += QLatin1Char('&') + reader.name().toString() + QLatin1Char(';');
}

void keep(EpubToc &toc, const QString &label, const QString &href, int maxEntries)
{
    if (href.isEmpty())
        return;
    if (toc.entries.size() < maxEntries)
        toc.entries.append({ label, href });
    else
        ++toc.leftOut;
}

/// The list of one nav element as the tokens pass.
struct NavList {
    bool started = false;
    bool active = false;
    int navDepth = -1;
    int listDepth = -1;
    bool listDone = false;
    int itemDepth = -1;
    bool haveLink = false;
    QString linkLabel, linkHref;
    int captureDepth = -1;
    QString captured;
    EpubToc toc;

    void start(int depth)
    {
        started = active = true;
        navDepth = depth;
    }

    void visit(QXmlStreamReader &r, int depth, int maxEntries)
    {
        if (!active)
            return;
        switch (r.tokenType()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = r.name();
            if (listDepth < 0 && name == QLatin1String("ol")) {
                listDepth = depth;
            } else if (!listDone && listDepth >= 0 && depth == listDepth + 1 && name == QLatin1String("li")) {
                itemDepth = depth;
                haveLink = false;
            } else if (itemDepth >= 0 && depth == itemDepth + 1 && !haveLink && captureDepth < 0
                && name == QLatin1String("a")) {
                captureDepth = depth;
                captured.clear();
                linkHref = r.attributes().value(QStringLiteral("href")).toString();
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (depth == captureDepth) {
                captureDepth = -1;
                haveLink = true;
                linkLabel = captured.simplified();
            } else if (depth == itemDepth) {
                itemDepth = -1;
                if (haveLink)
                    keep(toc, linkLabel, linkHref, maxEntries);
            } else if (depth == listDepth) {
                listDone = true;
            } else if (depth == navDepth) {
                active = false;
            }
            break;
        default:
            if (captureDepth >= 0)
                appendText(r, captured);
        }
    }
};

bool isTocNav(QXmlStreamReader &r)
{
    for (const QXmlStreamAttribute &a : r.attributes())
        if (a.name() == QLatin1String("type") && a.value().split(QLatin1Char(' ')).contains(QLatin1String("toc")))
            return true;
    return false;
}

} // namespace

EpubToc EpubTocReader::readNav(const QByteArray &bytes, const QString &what, int maxEntries)
{
    NavList first, toc;
    bool tocIsFirst = false;
    stream(bytes, what, [&](QXmlStreamReader &r, int depth) {
        if (r.tokenType() == QXmlStreamReader::StartElement && r.name() == QLatin1String("nav")) {
            const bool isToc = isTocNav(r);
            if (!first.started) {
                first.start(depth);
                tocIsFirst = isToc;
            } else if (isToc && !toc.started && !tocIsFirst) {
                toc.start(depth);
            }
            return;
        }
        first.visit(r, depth, maxEntries);
        toc.visit(r, depth, maxEntries);
    });
    const NavList &chosen = toc.started ? toc : first;
    if (!chosen.started)
        throw EpubError("navigation document without a nav");
    if (chosen.listDepth < 0)
        throw EpubError("navigation document without a list");
    return chosen.toc;
}

EpubToc EpubTocReader::readNcx(const QByteArray &bytes, const QString &what, int maxEntries)
{
    EpubToc toc;
    int mapDepth = -1;
    bool mapDone = false;
    int pointDepth = -1;
    int labelDepth = -1;
    bool seenLabel = false;
    bool seenText = false;
    int textDepth = -1;
    QString label, src;
    stream(bytes, what, [&](QXmlStreamReader &r, int depth) {
        if (r.tokenType() == QXmlStreamReader::StartElement) {
            const QStringView name = r.name();
            if (mapDepth < 0 && name == QLatin1String("navMap")) {
                mapDepth = depth;
            } else if (!mapDone && mapDepth >= 0 && depth == mapDepth + 1 && name == QLatin1String("navPoint")) {
                pointDepth = depth;
                seenLabel = seenText = false;
                label.clear();
                src.clear();
            } else if (pointDepth >= 0 && depth == pointDepth + 1 && name == QLatin1String("content")) {
                src = r.attributes().value(QStringLiteral("src")).toString();
            }
            // The first navLabel anywhere inside the point, and the first text inside that.
            if (pointDepth >= 0 && depth > pointDepth && !seenLabel && name == QLatin1String("navLabel")) {
                seenLabel = true;
                labelDepth = depth;
            } else if (labelDepth >= 0 && depth > labelDepth && !seenText && name == QLatin1String("text")) {
                seenText = true;
                textDepth = depth;
            }
            return;
        }
        if (r.tokenType() == QXmlStreamReader::EndElement) {
            if (depth == textDepth) {
                textDepth = -1;
                label = label.simplified();
            } else if (depth == labelDepth) {
                labelDepth = -1;
            } else if (depth == pointDepth) {
                pointDepth = -1;
                keep(toc, label, src, maxEntries);
            } else if (depth == mapDepth) {
                mapDone = true;
            }
            return;
        }
        if (textDepth >= 0)
            appendText(r, label);
    });
    if (mapDepth < 0)
        throw EpubError("NCX without a navMap");
    return toc;
}
