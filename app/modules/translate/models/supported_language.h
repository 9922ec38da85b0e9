#pragma once

#include <QList>
#include <QString>

#include <optional>

/// One language the translator offers: the code sent to the server (lower-case ISO 639-1), the
/// Chinese name users see and the English name of the picker's second line.
struct SupportedLanguage {
    QString code;
    QString name;
    QString englishName;

    /// The 15 languages in picker order, "zh" and "ru" first.
    static QList<SupportedLanguage> getAllLanguages();
    /// Exact, case-sensitive match ("ZH" is not a code).
    static bool isSupported(const QString &code);
    static std::optional<SupportedLanguage> getLanguageByCode(const QString &code);
    /// The Chinese name of `code`, or the code itself when the table lacks it.
    static QString displayName(const QString &code);

    bool operator==(const SupportedLanguage &) const = default;
};
