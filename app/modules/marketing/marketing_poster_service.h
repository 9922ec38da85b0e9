#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "modules/marketing/marketing_poster_model.h"

#include <QDate>
#include <QObject>

#include <QCoroTask>

#include <optional>

class HttpUtils;

/// The latest promotion poster and whether it may be shown now: a valid poster, not while a
/// fetch runs or a poster is showing, at most once a local day. The poster dialog itself comes
/// with the marketing feature; until then `markPosterShowing` and `markPosterClosed` frame it.
/// Log lines use "MarketingPosterService".
class MarketingPosterService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static inline const QString latestPath = QStringLiteral("/api/marketing/posterLatest");

    /// `http` null: the client singleton.
    explicit MarketingPosterService(HttpUtils *http = nullptr, QObject *parent = nullptr)
        : QObject(parent), m_http(http)
    {
    }

    /// The registered instance, or null.
    static MarketingPosterService *to();

    fw::Observable<std::optional<MarketingPosterModel>> currentPoster;
    fw::Observable<bool> isLoading{false};
    fw::Observable<bool> isShowingPoster{false};

    static inline const QString enabledKey = QStringLiteral("marketingPosterEnabled");

    /// The poster switch of the settings (off by default): while off, no poster is shown.
    bool isPosterEnabled() const;
    QCoro::Task<> setPosterEnabled(bool enabled);

    /// The valid latest poster, or none (the cache follows). While a fetch runs, the cached one.
    QCoro::Task<std::optional<MarketingPosterModel>> fetchLatestPoster();
    /// Clears a showing flag that no open dialog stands behind.
    void resetShowingState();
    bool shouldShowPoster();
    void markPosterShowing();
    void markPosterClosed();

    /// Whether a dialog of the window is open (the showing flag is stale without one).
    static bool isDialogOpen();

private:
    HttpUtils &http() const;
    HttpUtils *m_http;
    std::optional<QDate> m_shownOn;
};
