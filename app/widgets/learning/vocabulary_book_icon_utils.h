#pragma once

#include "design/icon_name.h"

#include <QString>

#include <optional>

/// The cover rules of a wordbook: its short title and the icon of its category.
class VocabularyBookIconUtils {
public:
    /// The first 4 user-perceived characters of a longer text; a shorter one unchanged.
    static QString getShortTitle(const QString &text);
    /// The category (trimmed, lower-cased) matched against the keyword table in order; book when
    /// nothing matches.
    static IconName getBookIcon(const std::optional<QString> &category);
    /// The number of user-perceived characters (grapheme clusters) of `text`.
    static int graphemeCount(const QString &text);
};
