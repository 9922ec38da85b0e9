/*
 * Looks up a text by key in tables held in memory, going from the table of the exact locale name
 * to one of the same language, then to the English table, and finally giving back the key itself.
 * The tables are built once, on the first lookup, and are only read afterwards.
 */
#include "translations/app_translations.h"

namespace {

const QString fallbackLocaleKey = QStringLiteral("en");

AppTranslations::Table chineseTable()
{
    return {
        {QStringLiteral("edit profile"), QStringLiteral("编辑信息")},
        {QStringLiteral("log out"), QStringLiteral("登出")},
        {QStringLiteral("search"), QStringLiteral("搜索")},
        {QStringLiteral("setting"), QStringLiteral("设置")},
        {QStringLiteral("sign in"), QStringLiteral("登录")},
        {QStringLiteral("switchLanguage"), QStringLiteral("语言切换")},
    };
}

QString languageCode(const QLocale &locale)
{
    const QString name = locale.name(); // "zh_CN", "en_US", "C"
    return name.section(QLatin1Char('_'), 0, 0);
}

} // namespace

const QHash<QString, AppTranslations::Table> &AppTranslations::keys()
{
    // The English table stays empty: under English the keys are the texts.
    static const QHash<QString, Table> tables{
        {QStringLiteral("zh_CN"), chineseTable()},
        {fallbackLocaleKey, Table{}},
    };
    return tables;
}

QString AppTranslations::translate(const QString &key, const QLocale &locale)
{
    const auto &tables = keys();
    const QString exact = locale.name();
    if (auto it = tables.constFind(exact); it != tables.cend() && it->contains(key))
        return it->value(key);

    const QString language = languageCode(locale);
    if (!language.isEmpty()) {
        // For zh_TW there is no exact table, so "zh" is compared with the part of each table key
        // before the underscore, and zh_CN answers. QHash has no fixed order, so two tables of one
        // language would compete unpredictably.
        for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
            if (it.key().section(QLatin1Char('_'), 0, 0) == language && it->contains(key))
                return it->value(key);
        }
    }
    if (auto it = tables.constFind(fallbackLocaleKey); it != tables.cend() && it->contains(key))
        return it->value(key);
    // English lookups end here because their table is empty: "log out" comes back as "log out".
    return key;
}
