/*
 * Holds the translator's languages in one table and answers questions about a code by searching
 * it. `getLanguageByCode` is the only search, and `isSupported` and `displayName` rest on it, so a
 * new row in the table is known to them at once.
 */
#include "modules/translate/models/supported_language.h"

// Builds a new list on each call, so a caller may change its copy freely. The order of the rows is
// the order callers receive.
QList<SupportedLanguage> SupportedLanguage::getAllLanguages()
{
    return {
        { QStringLiteral("zh"), QStringLiteral("中文"), QStringLiteral("Chinese") },
        { QStringLiteral("ru"), QStringLiteral("俄语"), QStringLiteral("Reroror") },
        { QStringLiteral("be"), QStringLiteral("白俄罗斯语"), QStringLiteral("Belarusian") },
        { QStringLiteral("uk"), QStringLiteral("乌克兰语"), QStringLiteral("Ukrainian") },
        { QStringLiteral("pl"), QStringLiteral("波兰语"), QStringLiteral("Polish") },
        { QStringLiteral("cs"), QStringLiteral("捷克语"), QStringLiteral("Czech") },
        { QStringLiteral("sk"), QStringLiteral("斯洛伐克语"), QStringLiteral("Slovak") },
        { QStringLiteral("sr"), QStringLiteral("塞尔维亚语"), QStringLiteral("Serbian") },
        { QStringLiteral("hr"), QStringLiteral("克罗地亚语"), QStringLiteral("Croatian") },
        { QStringLiteral("bg"), QStringLiteral("保加利亚语"), QStringLiteral("Bulgarian") },
        { QStringLiteral("sl"), QStringLiteral("斯洛文尼亚语"), QStringLiteral("Slovenian") },
        { QStringLiteral("mk"), QStringLiteral("马其顿语"), QStringLiteral("Macedonian") },
        { QStringLiteral("kk"), QStringLiteral("哈萨克语"), QStringLiteral("Kazakh") },
        { QStringLiteral("tg"), QStringLiteral("塔吉克语"), QStringLiteral("Tajik") },
        { QStringLiteral("ky"), QStringLiteral("吉尔吉斯语"), QStringLiteral("Kyrgyz") },
    };
}

std::optional<SupportedLanguage> SupportedLanguage::getLanguageByCode(const QString &code)
{
    // The temporary list lives until the loop ends, and the match is returned as a copy, so
    // nothing refers to the list afterwards.
    for (const SupportedLanguage &language : getAllLanguages()) {
        if (language.code == code)
            return language;
    }
    return std::nullopt;
}

bool SupportedLanguage::isSupported(const QString &code)
{
    return getLanguageByCode(code).has_value();
}

// Never fails: "ru" gives "俄语", while "fr", which has no row, comes back as "fr".
QString SupportedLanguage::displayName(const QString &code)
{
    const std::optional<SupportedLanguage> language = getLanguageByCode(code);
    return language ? language->name : code;
}
