#pragma once

#include <QLocale>
#include <QString>

/// The interface languages, in the order of their index.
enum class LanguageType { cn, en };

/// "cn" or "en": what the preference "locale" holds.
QString languageTypeName(LanguageType type);
/// The application locale of the language: zh_CN or en.
QLocale languageTypeLocale(LanguageType type);
/// `cn` for a locale whose language is Chinese, `en` for every other.
LanguageType languageTypeOf(const QLocale &locale);
