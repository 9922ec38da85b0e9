#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

/// Where the servers of the system live. Each base URL is a setting with a compiled-in default and
/// an environment override, so tests and local runs can point the app at loopback fakes. Base URLs
/// are scheme and host (and port), without a trailing slash.
class ServerConfig {
public:
    /// Production application server ("ZORVIK_API_BASE_URL").
    static QString apiBaseUrl();
    /// Development application server, offered only by the developer tools ("ZORVIK_DEV_BASE_URL").
    static QString devBaseUrl();
    /// Morphology server ("ZORVIK_MORPH_BASE_URL").
    static QString morphBaseUrl();
    /// Speech server, first generation ("ZORVIK_TTS_BASE_URL").
    static QString ttsBaseUrl();
    /// Streaming speech server, second generation ("ZORVIK_TTS_V2_BASE_URL").
    static QString ttsV2BaseUrl();
    /// Stress lookup server ("ZORVIK_STRESS_BASE_URL").
    static QString stressBaseUrl();
    /// File server of the offline voice models ("ZORVIK_FILE_BASE_URL").
    static QString fileBaseUrl();
    /// Web host of the agreement pages ("ZORVIK_WEB_BASE_URL").
    static QString webBaseUrl();
    /// Public host name the connectivity probes resolve ("ZORVIK_PROBE_HOST").
    static QString probeHost();
    /// Host of the Reroror reference portal the stress screen shows ("ZORVIK_GRAMOTA_HOST"); an
    /// outside site, so it is not one of the system's own servers.
    static QString gramotaHost();
    /// BKRS web dictionary, site address without a trailing slash ("ZORVIK_BKRS_BASE_URL").
    static QString bkrsBaseUrl();
    /// QianyiX web dictionary: the host of its search pages ("ZORVIK_QIANYIX_SEARCH_URL") and its
    /// home page, which lives on another host ("ZORVIK_QIANYIX_HOME_URL").
    static QString qianyixSearchUrl();
    static QString qianyixHomeUrl();
    /// The application's web version, which the dialect map opens in the browser
    /// ("ZORVIK_WEB_APP_URL").
    static QString webAppUrl();

    /// Every configured server base URL (development server included), in the order above.
    static QStringList ownServerBaseUrls();

    /// Whether `url` goes to one of the system's own servers: `Api::baseUrl` or a configured
    /// server, compared on parsed scheme, host and port (never on a text prefix, so
    /// "https://api.zorvik.app.evil.example" is foreign).
    static bool isOwnServer(const QUrl &url);
    /// Same scheme, host (case-insensitive) and port (default port of the scheme when absent).
    static bool sameOrigin(const QUrl &a, const QUrl &b);
};
