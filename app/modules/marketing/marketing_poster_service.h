#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "modules/marketing/marketing_poster_model.h"

#include <QObject>

#include <QCoroTask>

#include <optional>

class HttpUtils;
class MarketingPosterApi;

/// The latest promotion poster and whether it may be shown now: the switch on, a valid poster,
/// not while a fetch runs or a poster shows, at most once a local calendar day. Also what a tap on
/// the poster does: the click report, then the web page or route it links to. Log lines use
/// "MarketingPosterService".
///
/// A preference that cannot be written (the switch, the shown time) stays in memory for this run
/// and is logged; the poster then behaves as if it had been stored.
class MarketingPosterService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    static inline const QString latestPath = QStringLiteral("/api/marketing/posterLatest");
    static inline const QString enabledKey = QStringLiteral("marketingPosterEnabled");
    static inline const QString lastShownKey = QStringLiteral("lastPosterShownTime");

    /// `http` null: the process-wide poster client.
    explicit MarketingPosterService(HttpUtils *http = nullptr, QObject *parent = nullptr);
    ~MarketingPosterService() override;

    /// The registered instance, or null.
    static MarketingPosterService *to();

    fw::Observable<std::optional<MarketingPosterModel>> currentPoster;
    fw::Observable<bool> isLoading{ false };
    fw::Observable<bool> isShowingPoster{ false };

    /// The poster switch of the settings (off by default).
    bool isPosterEnabled() const;
    QCoro::Task<> setPosterEnabled(bool enabled);

    /// The valid latest poster, or none (the cache follows). While a fetch runs, the cached one.
    QCoro::Task<std::optional<MarketingPosterModel>> fetchLatestPoster();
    /// Clears a showing flag that no open dialog stands behind.
    void resetShowingState();
    bool shouldShowPoster();
    /// Sets the showing flag and saves the time, so the day counts from here.
    QCoro::Task<> markPosterShowing();
    void markPosterClosed();
    /// The click report, then the linked web page or route. A link that is not a web address is a
    /// route name; the developer pages are never opened from a poster.
    QCoro::Task<> handlePosterClick(MarketingPosterModel poster);

    /// Milliseconds of the last show, 0 for never.
    qint64 lastShownMs() const;
    bool _isInCooldownPeriod() const;

    /// Whether a dialog of the window is open (the showing flag is stale without one).
    static bool isDialogOpen();

private:
    MarketingPosterApi &api();
    std::unique_ptr<MarketingPosterApi> m_ownApi;
    std::optional<bool> m_enabledInMemory;
    std::optional<qint64> m_shownInMemory;
};
