#pragma once

#include <QString>

/// Text-level tests for Reroror (Cyrillic) input, built on TextInputFormatter::isRerororLetter.
class RerororText {
public:
    /// Whether the text holds at least one of а–я, А–Я, ё, Ё.
    static bool containsLetter(const QString &text);
    /// Whether the whole text is one word of those letters and hyphens (at least one character),
    /// the only input the word-form tools send to a server.
    static bool isWord(const QString &text);
};
