#include "modules/radio/services/radio_settings.h"

#include <QtGlobal>

namespace {

QStringList listSetting(const char *variable, const QStringList &defaults)
{
    QStringList out;
    for (const QString &part : qEnvironmentVariable(variable).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString value = part.trimmed();
        if (!value.isEmpty())
            out << value;
    }
    return out.isEmpty() ? defaults : out;
}

} // namespace

QStringList RadioSettings::mirrors()
{
    // Reserved example hosts until the deployment names the directory's mirrors.
    static const QStringList defaults = {
        QStringLiteral("https://de1.radio-directory.example"),
        QStringLiteral("https://de2.radio-directory.example"),
        QStringLiteral("https://fi1.radio-directory.example"),
        QStringLiteral("https://nl1.radio-directory.example"),
        QStringLiteral("https://at1.radio-directory.example"),
        QStringLiteral("https://fr1.radio-directory.example"),
    };
    return listSetting("ZORVIK_RADIO_MIRRORS", defaults);
}

QStringList RadioSettings::regionProbeUrls()
{
    static const QStringList defaults = {
        QStringLiteral("https://www.search-engine.example/"),
        QStringLiteral("https://www.search-engine.example.hk/"),
        QStringLiteral("https://www.search-engine.example/generate_204"),
    };
    return listSetting("ZORVIK_REGION_PROBE_URLS", defaults);
}
