/*
 * Maps the language enum to its stored name and its locale, and maps a locale back to the enum.
 */
#include "modules/switch_language/language_type.h"

QString languageTypeName(LanguageType type)
{
    return type == LanguageType::cn ? QStringLiteral("cn") : QStringLiteral("en");
}

QLocale languageTypeLocale(LanguageType type)
{
    return type == LanguageType::cn ? QLocale(QLocale::Chinese, QLocale::China) : QLocale(QLocale::English);
}

LanguageType languageTypeOf(const QLocale &locale)
{
    // Territory and script are ignored: zh_TW gives cn just as zh_CN does, and fr_FR gives en.
    return locale.language() == QLocale::Chinese ? LanguageType::cn : LanguageType::en;
}
