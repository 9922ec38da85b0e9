/*
 * Supplies the radio's addresses and directory language from environment variables, read again at
 * each call, with built-in values beside them.
 */
#include "modules/radio/services/radio_settings.h"

#include <QtGlobal>

namespace {

// " a, ,b," gives "a" and "b". SkipEmptyParts drops only parts of no length, so a blank part needs
// the check after trimming. An unset variable gives an empty list.
QStringList listSetting(const char *variable)
{
    QStringList out;
    for (const QString &part : qEnvironmentVariable(variable).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString value = part.trimmed();
        if (!value.isEmpty())
            out << value;
    }
    return out;
}

} // namespace

QStringList RadioSettings::mirrorOverride()
{
    return listSetting("ZORVIK_RADIO_MIRRORS");
}

QStringList RadioSettings::builtInMirrors()
{
    // The directory's servers as its DNS has named them; the lookup adds new ones as they come.
    static const QStringList known = {
        QStringLiteral("https://at1.api.radio-browser.info"),
        QStringLiteral("https://de1.api.radio-browser.info"),
        QStringLiteral("https://de2.api.radio-browser.info"),
        QStringLiteral("https://fi1.api.radio-browser.info"),
        QStringLiteral("https://fr1.api.radio-browser.info"),
        QStringLiteral("https://nl1.api.radio-browser.info"),
    };
    return known;
}

QString RadioSettings::directoryLanguage()
{
    // " Russian" and "russian" come out the same, and a blank value counts as unset.
    const QString value = qEnvironmentVariable("ZORVIK_RADIO_LANGUAGE").trimmed().toLower();
    return value.isEmpty() ? QStringLiteral("russian") : value;
}

QStringList RadioSettings::regionProbeUrls()
{
    // An override replaces the whole built-in list, in its own order and length; the two are not
    // merged.
    const QStringList set = listSetting("ZORVIK_REGION_PROBE_URLS");
    if (!set.isEmpty())
        return set;
    return {
        QStringLiteral("https://www.google.com/"),
        QStringLiteral("https://www.google.com.hk/"),
        QStringLiteral("https://www.google.com/generate_204"),
    };
}
