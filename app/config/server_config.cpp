/*
 * Resolves server addresses from the environment with compiled-in defaults, and decides whether a
 * URL belongs to one of the system's own servers. The getters go through one helper that
 * normalises the text and reads the variable afresh each time. isOwnServer compares a URL with the
 * address now in use and then with the configured list, leaving the origin rule to sameOrigin.
 */
#include "config/server_config.h"

#include "config/api.h"

namespace {

QString setting(const char *variable, const char *fallback)
{
    QString value = qEnvironmentVariable(variable).trimmed();
    if (value.isEmpty())
        value = QString::fromLatin1(fallback);
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value;
}

int effectivePort(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const int fallback = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    return url.port(fallback);
}

} // namespace

QString ServerConfig::apiBaseUrl()
{
    return setting("ZORVIK_API_BASE_URL", "https://api.zorvik.app");
}

QString ServerConfig::devBaseUrl()
{
    return setting("ZORVIK_DEV_BASE_URL", "https://dev-api.zorvik.app");
}

QString ServerConfig::morphBaseUrl()
{
    return setting("ZORVIK_MORPH_BASE_URL", "https://morph.zorvik.app");
}

QString ServerConfig::ttsBaseUrl()
{
    return setting("ZORVIK_TTS_BASE_URL", "https://tts.zorvik.app");
}

QString ServerConfig::ttsV2BaseUrl()
{
    return setting("ZORVIK_TTS_V2_BASE_URL", "https://tts2.zorvik.app");
}

QString ServerConfig::stressBaseUrl()
{
    return setting("ZORVIK_STRESS_BASE_URL", "https://stress.zorvik.app");
}

QString ServerConfig::fileBaseUrl()
{
    return setting("ZORVIK_FILE_BASE_URL", "https://files.zorvik.app");
}

QString ServerConfig::webBaseUrl()
{
    return setting("ZORVIK_WEB_BASE_URL", "https://www.zorvik.app");
}

QString ServerConfig::probeHost()
{
    return setting("ZORVIK_PROBE_HOST", "www.baidu.com");
}

QString ServerConfig::gramotaHost()
{
    return setting("ZORVIK_GRAMOTA_HOST", "gramota.ru");
}

QString ServerConfig::bkrsBaseUrl()
{
    return setting("ZORVIK_BKRS_BASE_URL", "https://bkrs.info");
}

QString ServerConfig::qianyixSearchUrl()
{
    return setting("ZORVIK_QIANYIX_SEARCH_URL", "https://dict.qianyix.com");
}

QString ServerConfig::qianyixHomeUrl()
{
    return setting("ZORVIK_QIANYIX_HOME_URL", "https://www.qianyix.com");
}

QString ServerConfig::webAppUrl()
{
    return setting("ZORVIK_WEB_APP_URL", "https://app.zorvik.app/");
}

QStringList ServerConfig::ownServerBaseUrls()
{
    // Membership here makes a server count as own in isOwnServer, so the outside dictionaries and
    // the probe host are left out.
    return {apiBaseUrl(),    devBaseUrl(),    morphBaseUrl(), ttsBaseUrl(),
            ttsV2BaseUrl(),  stressBaseUrl(), fileBaseUrl(),  webBaseUrl()};
}

bool ServerConfig::sameOrigin(const QUrl &a, const QUrl &b)
{
    // Checking one host for emptiness is enough, since the comparison below requires both to
    // match. Without it, two URLs lacking a host could pass as the same origin.
    if (!a.isValid() || !b.isValid() || a.host().isEmpty())
        return false;
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

bool ServerConfig::isOwnServer(const QUrl &url)
{
    // Checked separately because Api::baseUrl can be switched at run time to an address outside
    // the configured list.
    if (sameOrigin(url, QUrl(Api::baseUrl)))
        return true;
    for (const QString &base : ownServerBaseUrls()) {
        if (sameOrigin(url, QUrl(base)))
            return true;
    }
    return false;
}
