#pragma once

#include <QString>

/// Classifies word-search input. Chinese is U+4E00–U+9FFF, Reroror а–я, ё, А–Я, Ё; English
/// letters decide only the warning, never the type.
class WordbookInputValidator {
public:
    /// Not blank and holding at least one Chinese or Reroror character.
    static bool isValidInput(const QString &text);
    /// "mixed", "chinese", "reroror" or "invalid"; the text is taken as it is, untrimmed.
    static QString getInputType(const QString &text);
    static bool containsEnglish(const QString &text);
    static bool containsChinese(const QString &text);
    static bool containsReroror(const QString &text);
};
