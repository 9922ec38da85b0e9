/*
 * Extracts the linking entries of a navigation document or an NCX in one pass, without building a
 * tree. The shared token loop tracks the element depth and passes it with each token to a
 * callback, which recognises the end of what it opened by that depth alone. readNav feeds two
 * collectors side by side, since which nav is wanted may be known only later; readNcx keeps a
 * stack of open points and fills in their entries as they close. Failures are thrown, so a caller
 * does not receive a partial list from a broken document.
 */
#include "modules/epub_reader/services/epub_toc_reader.h"

#include "modules/epub_reader/services/epub_archive.h"

#include <QXmlStreamReader>

#include <functional>

namespace {

constexpr int maxDepth = 256;
// Counts start tags anywhere in the document, also those outside the list.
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
            // Reported before the depth drops, so an end tag carries the same depth as its start
            // tag. The callbacks rely on this to pair the two.
            visit(reader, depth);
            --depth;
        } else if (token == QXmlStreamReader::Characters || token == QXmlStreamReader::EntityReference) {
            visit(reader, depth);
        }
    }
    // The loop also ends at a parse error, so only this test tells a complete document from a
    // broken one.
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

// A link without a target is neither kept nor counted as left out. With maxEntries 2 and three
// linking entries, two are kept and leftOut becomes 1.
void keep(EpubToc &toc, const QString &label, const QString &href, int depth, int maxEntries)
{
    if (href.isEmpty())
        return;
    if (toc.entries.size() < maxEntries)
        toc.entries.append({ label, href, depth });
    else
        ++toc.leftOut;
}

/// The list of one nav element as the tokens pass: its first list and the lists nested in it.
struct NavList {
    bool started = false;
    bool active = false;
    // Element depths start at 1, so -1 in this and the other depth fields matches no element.
    int navDepth = -1;
    int listDepth = -1;
    bool listDone = false;
    QList<int> lists; ///< element depths of the open lists, the first one at the bottom
    struct Item {
        int depth;
        // Set when the item's first link ends; later links in the item are then passed over.
        bool haveLink;
    };
    QList<Item> items; ///< the open items
    QString linkHref;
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
                // The first list may sit at any depth inside the nav, for example within a wrapper
                // element.
                listDepth = depth;
                lists.append(depth);
            } else if (listDone || lists.isEmpty()) {
                // Before the first list opens and after it closes, no other start tag counts.
                break;
            } else if (name == QLatin1String("ol") && !items.isEmpty() && depth > items.last().depth) {
                lists.append(depth);
            } else if (name == QLatin1String("li") && depth == lists.last() + 1) {
                // Only a direct child of the innermost open list is an item. With that list at
                // depth 4, its items are at 5 and their links at 6; a nested list may sit deeper
                // inside the item.
                items.append({ depth, false });
            } else if (name == QLatin1String("a") && !items.isEmpty() && depth == items.last().depth + 1
                && !items.last().haveLink && captureDepth < 0) {
                captureDepth = depth;
                captured.clear();
                linkHref = r.attributes().value(QStringLiteral("href")).toString();
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            // Open elements all differ in depth, so at most one of these branches fits: the end
            // closes whatever was opened at its depth. The entry's own depth is the number of open
            // lists less one, so 0 in the first list and 1 in a list nested in it.
            if (depth == captureDepth) {
                captureDepth = -1;
                // The first link counts even with an empty href: keep() then drops it, and a later
                // link in the item does not take its place.
                items.last().haveLink = true;
                // Kept at the link's end: an entry comes before the entries nested in it.
                keep(toc, captured.simplified(), linkHref, int(lists.size()) - 1, maxEntries);
            } else if (!items.isEmpty() && depth == items.last().depth) {
                items.removeLast();
            } else if (!lists.isEmpty() && depth == lists.last()) {
                lists.removeLast();
                if (depth == listDepth)
                    listDone = true;
            } else if (depth == navDepth) {
                // started stays set, so readNav can still tell that this nav was found.
                active = false;
            }
            break;
        default:
            // Only the link's own end stops the capture, so text in elements nested in the link,
            // such as a span, joins the label.
            if (captureDepth >= 0)
                appendText(r, captured);
        }
    }
};

// Compares the local name, so the prefix does not matter, and whole words of the value: "landmarks
// toc" matches, "toc-brief" does not.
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
                // Reached only when the first nav is not the contents; the first later nav marked
                // so then wins.
                toc.start(depth);
            }
            // A nav's start tag goes to neither collector, but its end tag goes to both, and each
            // reacts only at its own navDepth.
            return;
        }
        first.visit(r, depth, maxEntries);
        toc.visit(r, depth, maxEntries);
    });
    const NavList &chosen = toc.started ? toc : first;
    if (!chosen.started)
        throw EpubError("navigation document without a nav");
    // The choice is already made here: a chosen nav without a list throws even if the other nav
    // has one.
    if (chosen.listDepth < 0)
        throw EpubError("navigation document without a list");
    return chosen.toc;
}

EpubToc EpubTocReader::readNcx(const QByteArray &bytes, const QString &what, int maxEntries)
{
    EpubToc toc;
    int mapDepth = -1;
    bool mapDone = false;
    /// The open navPoints; each holds its place in the list from its start, so a point comes
    /// before those nested in it.
    struct Point {
        int depth;
        qsizetype slot; ///< its entry, or -1 past the bound
        int labelDepth = -1;
        bool seenLabel = false;
        bool seenText = false;
        int textDepth = -1;
        QString label, src;
    };
    QList<Point> points;
    stream(bytes, what, [&](QXmlStreamReader &r, int depth) {
        if (r.tokenType() == QXmlStreamReader::StartElement) {
            const QStringView name = r.name();
            if (mapDepth < 0 && name == QLatin1String("navMap")) {
                mapDepth = depth;
                return;
            }
            if (mapDepth < 0 || mapDone)
                return;
            // A point must be a direct child of the map or of the innermost open point. With
            // navMap at depth 2, top-level points are at 3 and those nested in them at 4.
            const int parentDepth = points.isEmpty() ? mapDepth : points.last().depth;
            if (name == QLatin1String("navPoint") && depth == parentDepth + 1) {
                qsizetype slot = -1;
                if (toc.entries.size() < maxEntries) {
                    slot = toc.entries.size();
                    // The label and link are not known yet, so a blank entry reserves the place in
                    // document order. The number of points already open is its nesting depth, 0 at
                    // the top level. The slot is an index because the list may move its storage as
                    // it grows.
                    toc.entries.append({ QString(), QString(), int(points.size()) });
                }
                points.append({ depth, slot });
                return;
            }
            if (points.isEmpty())
                return;
            Point &p = points.last();
            if (depth == p.depth + 1 && name == QLatin1String("content"))
                p.src = r.attributes().value(QStringLiteral("src")).toString();
            // The first navLabel inside the point (not in a point nested in it), and the first
            // text inside that.
            if (depth > p.depth && !p.seenLabel && name == QLatin1String("navLabel")) {
                p.seenLabel = true;
                p.labelDepth = depth;
            } else if (p.labelDepth >= 0 && depth > p.labelDepth && !p.seenText && name == QLatin1String("text")) {
                // Stays set after the text closes, so a second text in the label adds nothing.
                p.seenText = true;
                p.textDepth = depth;
            }
            return;
        }
        if (r.tokenType() == QXmlStreamReader::EndElement) {
            if (depth == mapDepth) {
                mapDone = true;
                return;
            }
            if (points.isEmpty())
                return;
            Point &p = points.last();
            if (depth == p.textDepth) {
                p.textDepth = -1;
                // Simplified only at the end, since the parser may deliver the text in several
                // pieces.
                p.label = p.label.simplified();
            } else if (depth == p.labelDepth) {
                p.labelDepth = -1;
            } else if (depth == p.depth) {
                if (p.slot >= 0) {
                    toc.entries[p.slot].label = p.label;
                    toc.entries[p.slot].href = p.src;
                } else if (!p.src.isEmpty()) {
                    // Whether a point past the bound links anywhere is certain only at its end, so
                    // it is counted here and not at its start.
                    ++toc.leftOut;
                }
                points.removeLast();
            }
            return;
        }
        if (!points.isEmpty() && points.last().textDepth >= 0)
            appendText(r, points.last().label);
    });
    if (mapDepth < 0)
        throw EpubError("NCX without a navMap");
    // Points that link nowhere hold no place.
    toc.entries.removeIf([](const EpubTocEntry &e) { return e.href.isEmpty(); });
    // Entries nested in a removed point keep their depth, so one of depth 1 may have no parent
    // entry in the list.
    return toc;
}
