#pragma once

#include "base/base_controller.h"
#include "base/bean/banner_model.h"
#include "framework/observable.h"
#include "modules/announcement/api/announcement_api.h"
#include "modules/feeds/api/home_api.h"
#include "modules/feeds/models/feeds_models.h"

#include <QDateTime>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

/// The discover tab's data: the greeting by time of day, the server's active banners and the
/// four newest announcements, loaded once per run when the tab is first ready. Taps on the app
/// logo start the heart rain (one tap), the snow rain (two quick taps), the fireworks (three
/// quick taps) and, at the fifth tap within 2 s gaps, the easter egg. Log tag "FeedsController".
class FeedsController : public BaseController {
    Q_OBJECT
public:
    static constexpr qint64 announcementsDebounceMs = 500;
    static constexpr int panelSize = 4;
    static constexpr qint64 tripleTapWindowMs = 1000;
    static constexpr qint64 doubleTapWindowMs = 300;
    static constexpr qint64 fiveTapGapMs = 2000;

    /// `http` null: the client singleton.
    explicit FeedsController(HttpUtils *http = nullptr, QObject *parent = nullptr);
    ~FeedsController() override;

    AnnouncementApi announcementApi;
    HomeApi homeApi;
    fw::ObservableList<BannerModel> banners;
    fw::Observable<bool> isLoadingBanners{false};
    fw::Observable<WelcomeData> welcomeData;
    fw::ObservableList<AnnouncementData> announcements;
    fw::Observable<bool> isLoadingAnnouncements{false};
    bool announcementsLoaded = false;

    int logoTapCount = 0;
    std::optional<QDateTime> lastLogoTapTime;
    std::optional<QDateTime> pendingTapTime;
    int rapidTapCount = 0;
    std::optional<QDateTime> lastRapidTapTime;

    static const QStringList &mottos();
    /// "Доброе утро" 5–11, "Добрый день" 12–17, "Добрый вечер" 18–22, else "Доброй ночи".
    static QString greetingForHour(int hour);

    void onReady() override;
    void onClose() override;

    /// A new greeting for the local hour with a motto drawn at random.
    void updateWelcomeMessage();
    QCoro::Task<> loadBanners();
    /// Once per run: the first page of 4; later calls while one runs or after success do nothing.
    QCoro::Task<> loadAnnouncements();
    void handleLogoTap();

    /// Markdown reduced to one plain line of at most 120 characters plus "...".
    static QString _buildPlainSummary(const QString &content, bool markdown);

    /// What the logo taps started, newest last ("heartRain", "snowRain", "fireworks", "easterEgg").
    const QStringList &triggeredEffects() const { return m_effects; }
    bool hasTapTimer() const { return m_tapTimer != nullptr; }

private:
    QCoro::Task<bool> _loadAnnouncementsNow();
    void _triggerHeartRain();
    void _triggerSnowRain();
    void _triggerFireworks();
    void _showEasterEgg();
    void _runEffect(const QString &name, const QString &logLine, const QString &title, const QStringList &texts,
                    const QString &errorPrefix);
    void _cancelTapTimer();

    std::unique_ptr<QObject> m_tapTimer; // the pending single tap's timer context; deleting it cancels
    QStringList m_effects;
};
