#include "modules/epub_reader/services/epub_xml.h"

#include "modules/epub_reader/services/epub_archive.h"

#include <QXmlStreamReader>

namespace {

constexpr int maxDepth = 256;
constexpr int maxElements = 1'000'000;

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

void collect(const EpubXmlElement &e, const QString &name, QList<const EpubXmlElement *> &out)
{
    for (const auto &child : e.children) {
        if (child->qualifiedName == name)
            out.append(child.get());
        collect(*child, name, out);
    }
}

EpubXmlDocument parseWith(QXmlStreamReader &reader, const QString &what)
{
    EpubXmlDocument doc;
    doc.holder = std::make_unique<EpubXmlElement>();
    std::vector<EpubXmlElement *> stack{ doc.holder.get() };
    int count = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (int(stack.size()) > maxDepth || ++count > maxElements)
                throw EpubError(("XML too deep or too large: " + what).toStdString());
            auto element = std::make_unique<EpubXmlElement>();
            element->qualifiedName = reader.qualifiedName().toString();
            element->localName = reader.name().toString();
            for (const QXmlStreamAttribute &a : reader.attributes()) {
                element->attributes.append({ a.qualifiedName().toString(), a.value().toString() });
                element->localAttributes.append({ a.name().toString(), a.value().toString() });
            }
            EpubXmlElement *parent = stack.back();
            parent->textBeforeChild.append(int(parent->ownText.size()));
            EpubXmlElement *raw = element.get();
            parent->children.push_back(std::move(element));
            stack.push_back(raw);
        } else if (token == QXmlStreamReader::EndElement) {
            stack.pop_back();
        } else if (token == QXmlStreamReader::Characters) {
            stack.back()->ownText += reader.text();
        } else if (token == QXmlStreamReader::EntityReference) {
            // An entity the parser does not know (an HTML one such as &nbsp;) stays as written.
            stack.back()->ownText += QLatin1Char('&') + reader.name().toString() + QLatin1Char(';');
        }
    }
    if (reader.hasError() && reader.error() != QXmlStreamReader::NoError)
        throw EpubError(("broken XML in " + what + ": " + reader.errorString()).toStdString());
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

QString EpubXmlElement::attribute(const QString &qualified) const
{
    for (const auto &[name, value] : attributes)
        if (name == qualified)
            return value;
    return {};
}

QString EpubXmlElement::localAttribute(const QString &local) const
{
    for (const auto &[name, value] : localAttributes)
        if (name == local)
            return value;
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

QList<const EpubXmlElement *> EpubXmlElement::childrenByLocalName(const QString &name) const
{
    QList<const EpubXmlElement *> out;
    for (const auto &child : children)
        if (child->localName == name)
            out.append(child.get());
    return out;
}

EpubXmlDocument EpubXmlDocument::parse(const QByteArray &bytes, const QString &what)
{
    QXmlStreamReader reader(bytes);
    return parseWith(reader, what);
}

EpubXmlDocument EpubXmlDocument::parseText(const QString &text, const QString &what)
{
    QXmlStreamReader reader(text);
    return parseWith(reader, what);
}
