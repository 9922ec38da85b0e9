#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

/// One element of a parsed XML document, with its names as written and as resolved.
struct EpubXmlElement {
    QString qualifiedName; ///< as written, prefix included ("opf:spine")
    QString localName; ///< without the prefix ("spine")
    QList<std::pair<QString, QString>> attributes; ///< qualified name → value
    std::vector<std::unique_ptr<EpubXmlElement>> children;
    /// The element's text and that of its descendants in document order, in pieces.
    QString ownText;
    QList<int> textBeforeChild; ///< how much of `ownText` precedes each child

    /// All text inside the element, concatenated, not trimmed.
    QString text() const;
    /// The attribute as written, or a null string when absent.
    QString attribute(const QString &qualified) const;
    QString localAttribute(const QString &local) const;
    bool hasAttribute(const QString &qualified) const;

    /// The first descendant (any depth, document order) whose qualified name is `name`.
    const EpubXmlElement *firstByQualifiedName(const QString &name) const;
    /// Every descendant so named, in document order.
    QList<const EpubXmlElement *> allByQualifiedName(const QString &name) const;
    const EpubXmlElement *firstByLocalName(const QString &name) const;
    QList<const EpubXmlElement *> childrenByLocalName(const QString &name) const;
};

/// Elements of one name kept in a parsed tree: past `keep` of them (document order) the parser
/// still checks them but stores neither them nor what they hold, only their number.
struct EpubXmlBudget {
    QString name; ///< matched against the name as written (prefix included), or the local name
    bool qualified = true;
    qsizetype keep = -1; ///< negative: no bound
};
using EpubXmlBudgets = QList<EpubXmlBudget>;

/// A parsed document: a root-less holder of the top-level element.
struct EpubXmlDocument {
    std::unique_ptr<EpubXmlElement> holder; ///< its one child is the document element
    /// Elements each budget left out of the tree, by the budget's name.
    QHash<QString, qsizetype> leftOut;

    /// Parses `bytes` (the XML declaration picks the encoding); throws EpubError on broken XML,
    /// nesting deeper than 256 or more than a million elements.
    static EpubXmlDocument parse(const QByteArray &bytes, const QString &what, const EpubXmlBudgets &budgets = {});
    /// The same over text already decoded.
    static EpubXmlDocument parseText(const QString &text, const QString &what, const EpubXmlBudgets &budgets = {});
    const EpubXmlElement &root() const { return *holder; }
};
