#pragma once

#include <QStringList>

/// The ordered pool of words nicknames must not contain; read from :/sensitive_words.txt.
class SensitiveWordsPool {
public:
    /// Pool entries (as stored) found in `text` ignoring letter case, in pool order; repeats repeat.
    static QStringList findSensitiveWords(const QString &text);
    static QStringList findSensitiveWords(const QString &text, const QStringList &pool);

    static const QStringList &entries();
    /// Replaces the pool (tests); an empty optional brings back the built-in one.
    static void setEntries(std::optional<QStringList> entries);
};
