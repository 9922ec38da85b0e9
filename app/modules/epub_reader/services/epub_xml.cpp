/*
 * Builds a tree of elements from XML in one pass and answers lookups over it. Both parse functions
 * share one loop, which keeps the open elements on a stack above a nameless holder. An element's
 * own text is one string, with the offsets at which its children interrupt it, and text() weaves
 * the two together again. Elements beyond a caller's budget are skipped with all they contain.
 * Lookups return plain pointers into the tree, which are good only while the document lives.
 */
#include "modules/epub_reader/services/epub_xml.h"

#include "modules/epub_reader/services/epub_archive.h"

#include <QHash>
#include <QXmlStreamReader>

namespace {

// Also bounds the recursion of the helpers below, which go one call deeper per level.
constexpr int maxDepth = 256;
constexpr int maxElements = 1'000'000;

// Alternates slices of the element's own text with the text of its children. For a<b>c</b>d the
// own text is "ad" and the child's offset 1, which gives "a", "c", "d".
void appendText(const EpubXmlElement &e, QString &out)
{
    int taken = 0;
    for (size_t i = 0; i < e.children.size(); ++i) {
        const int upTo = e.textBeforeChild[int(i)];
        out += QStringView(e.ownText).mid(taken, upTo - taken);
        taken = upTo;
        appendText(*e.children[i], out);
    }
    out += QStringView(e.ownText).mid(taken);
}

// Depth first, so the match is the first in document order. The element the search starts from is
// not tested itself.
template <typename Pred> const EpubXmlElement *firstWhere(const EpubXmlElement &e, const Pred &pred)
{
    for (const auto &child : e.children) {
        if (pred(*child))
            return child.get();
        if (const EpubXmlElement *found = firstWhere(*child, pred))
            return found;
    }
    return nullptr;
}

// Goes on into matching elements too, so matches nested in a match are included.
void collect(const EpubXmlElement &e, const QString &name, QList<const EpubXmlElement *> &out)
{
    for (const auto &child : e.children) {
        if (child->qualifiedName == name)
            out.append(child.get());
        collect(*child, name, out);
    }
}

/// One shared copy of each name: a package of many items holds "item", "id" and "href" once.
class NameTable {
public:
    QString operator()(QStringView name)
    {
        const auto it = m_names.constFind(name.toString());
        if (it != m_names.constEnd())
            return *it;
        const QString copy = name.toString();
        m_names.insert(copy, copy);
        // Qt strings share their data when copied, so each element given this name refers to the
        // same buffer.
        return copy;
    }

private:
    QHash<QString, QString> m_names;
};

/// Whether the budget of this element's name is spent (counting it as left out when it is).
bool spent(const EpubXmlBudgets &budgets, QList<qsizetype> &seen, QXmlStreamReader &reader, EpubXmlDocument &doc)
{
    for (qsizetype i = 0; i < budgets.size(); ++i) {
        const EpubXmlBudget &b = budgets[i];
        // A negative keep sets no limit. The first budget with a limit whose name fits decides;
        // those after it are not consulted.
        if (b.keep < 0 || (b.qualified ? reader.qualifiedName() != b.name : reader.name() != b.name))
            continue;
        // With keep 2 the first two elements pass, and the third and later ones are left out.
        if (++seen[i] <= b.keep)
            return false;
        ++doc.leftOut[b.name];
        return true;
    }
    return false;
}

EpubXmlDocument parseWith(QXmlStreamReader &reader, const QString &what, const EpubXmlBudgets &budgets)
{
    EpubXmlDocument doc;
    // Gives the document element a parent like any other, so the loop needs no special case for
    // it.
    doc.holder = std::make_unique<EpubXmlElement>();
    std::vector<EpubXmlElement *> stack{ doc.holder.get() };
    NameTable names;
    int count = 0;
    QList<qsizetype> seen(budgets.size(), 0);
    int skipDepth = 0; ///< inside an element left out: how deep
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // With the holder on it, the stack's size equals the new element's depth. Skipped
            // elements are not on the stack, so skipDepth is added and the limits hold inside them
            // as well.
            if (int(stack.size()) + skipDepth > maxDepth || ++count > maxElements)
                throw EpubError(("XML too deep or too large: " + what).toStdString());
            if (skipDepth > 0) {
                // Descendants of a skipped element are not checked against the budgets and do not
                // add to leftOut.
                ++skipDepth;
                continue;
            }
            if (spent(budgets, seen, reader, doc)) {
                skipDepth = 1;
                continue;
            }
            auto element = std::make_unique<EpubXmlElement>();
            element->qualifiedName = names(reader.qualifiedName());
            element->localName = reader.prefix().isEmpty() ? element->qualifiedName : names(reader.name());
            for (const QXmlStreamAttribute &a : reader.attributes())
                element->attributes.append({ names(a.qualifiedName()), a.value().toString() });
            EpubXmlElement *parent = stack.back();
            // Recorded once per child, just before it is added, so offsets and children match
            // index for index, as appendText needs.
            parent->textBeforeChild.append(int(parent->ownText.size()));
            // Taken before the move empties the owning pointer. The element itself stays where it
            // is when the parent's child list grows.
            EpubXmlElement *raw = element.get();
            parent->children.push_back(std::move(element));
            stack.push_back(raw);
        } else if (token == QXmlStreamReader::EndElement) {
            // The left-out element's own end brings this from 1 to 0 and pops nothing, since it
            // was never pushed.
            if (skipDepth > 0)
                --skipDepth;
            else
                stack.pop_back();
        } else if (skipDepth > 0) {
            continue;
        } else if (token == QXmlStreamReader::Characters) {
            stack.back()->ownText += reader.text();
        } else if (token == QXmlStreamReader::EntityReference) {
            // An entity the parser does not know (an HTML one such as &nbsp;) stays as written.
            stack.back()->ownText += QLatin1Char('&') + reader.name().toString() + QLatin1Char(';');
        }
    }
    if (reader.hasError() && reader.error() != QXmlStreamReader::NoError)
        throw EpubError(("broken XML in " + what + ": " + reader.errorString()).toStdString());
    // A document element that a budget leaves out also ends here, as the holder then has no child.
    if (doc.holder->children.empty())
        throw EpubError(("empty XML document: " + what).toStdString());
    return doc;
}

} // namespace

QString EpubXmlElement::text() const
{
    QString out;
    appendText(*this, out);
    return out;
}

// An absent attribute and an empty one both read as an empty string; hasAttribute tells them
// apart.
QString EpubXmlElement::attribute(const QString &qualified) const
{
    for (const auto &[name, value] : attributes)
        if (name == qualified)
            return value;
    return {};
}

QString EpubXmlElement::localAttribute(const QString &local) const
{
    for (const auto &[name, value] : attributes) {
        // Without a colon the index is -1 and the whole name is compared. For "epub:type" it is 4,
        // which leaves "type". Of several attributes with the same local name the first wins.
        const qsizetype colon = name.indexOf(QLatin1Char(':'));
        if (QStringView(name).mid(colon + 1) == local)
            return value;
    }
    return {};
}

bool EpubXmlElement::hasAttribute(const QString &qualified) const
{
    for (const auto &a : attributes)
        if (a.first == qualified)
            return true;
    return false;
}

const EpubXmlElement *EpubXmlElement::firstByQualifiedName(const QString &name) const
{
    return firstWhere(*this, [&](const EpubXmlElement &e) { return e.qualifiedName == name; });
}

QList<const EpubXmlElement *> EpubXmlElement::allByQualifiedName(const QString &name) const
{
    QList<const EpubXmlElement *> out;
    collect(*this, name, out);
    return out;
}

const EpubXmlElement *EpubXmlElement::firstByLocalName(const QString &name) const
{
    return firstWhere(*this, [&](const EpubXmlElement &e) { return e.localName == name; });
}

// Looks at direct children only, unlike the searches above, which cover all levels.
QList<const EpubXmlElement *> EpubXmlElement::childrenByLocalName(const QString &name) const
{
    QList<const EpubXmlElement *> out;
    for (const auto &child : children)
        if (child->localName == name)
            out.append(child.get());
    return out;
}

// The reader works out the encoding of the bytes itself; parseText is for text that is already
// decoded.
EpubXmlDocument EpubXmlDocument::parse(const QByteArray &bytes, const QString &what, const EpubXmlBudgets &budgets)
{
    QXmlStreamReader reader(bytes);
    return parseWith(reader, what, budgets);
}

EpubXmlDocument EpubXmlDocument::parseText(const QString &text, const QString &what, const EpubXmlBudgets &budgets)
{
    QXmlStreamReader reader(text);
    return parseWith(reader, what, budgets);
}
