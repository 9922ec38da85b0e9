#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

/// Chapter HTML read as a browser reads its text: white space of the source (line breaks
/// included) is one space, paragraphs come from block ends only, every entity is decoded once, and
/// a <pre> keeps its lines and leading spaces.
class EpubHtmlText {
public:
    /// The paragraphs of `html` (document head and hidden elements left out), each prefixed with
    /// two ideographic spaces, joined by an empty line; a preformatted block is one paragraph
    /// without the indent, its lines joined by "\n". `anchors`, when given, receives the offset in
    /// the result where each element id first appears.
    static QString plainText(const QString &html, QHash<QString, int> *anchors = nullptr);
    /// The chapter's own title: its <title> unless that is empty or a file name, else its first
    /// heading; white space simplified, entities decoded. Empty when it has neither.
    static QString titleOf(const QString &html);
    /// `text` with every entity decoded once (unknown names stay as written).
    static QString decodeEntities(QStringView text);
};
