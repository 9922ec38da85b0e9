#pragma once

#include "base/base_controller.h"
#include "base/bean/learning_record_bean.h"
#include "base/http_response.h"
#include "base/model/api_response.h"
#include "base/model/learning_mode.h"
#include "framework/observable.h"
#include "modules/study_plan/today_word_dto.h"
#include "modules/vocabulary/models/learning_progress.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class HttpUtils;
class VocabularyApi;

/// The wordbooks tab's learning plan: the current mode, the user's plan books of that mode with a
/// progress entry each, a per-mode cache fresh for 30 minutes, and the starts of the learning
/// runs. Registered permanently by the home route; request failures never leave it.
class VocabularyController : public BaseController {
    Q_OBJECT
public:
    static constexpr qint64 cacheValidityMs = 30LL * 60 * 1000;
    static constexpr qint64 switchDebounceMs = 300;
    static inline const QString kConnectionFailed = QStringLiteral("网络或者服务器连接失败，请检查网络设置或稍后重试");

    /// `http` null: the client singleton.
    explicit VocabularyController(HttpUtils *http = nullptr, QObject *parent = nullptr);
    ~VocabularyController() override;

    fw::Observable<LearningMode> currentMode{ LearningMode::traditional };
    fw::ObservableList<LearningRecordBean> learningRecords;
    fw::Observable<QMap<QString, LearningProgress>> bookProgress;
    fw::Observable<bool> hasNetworkError{ false };
    fw::Observable<QString> networkErrorMessage;
    fw::Observable<bool> isRemovingBook{ false };

    /// Shows the mode's cached books at once (refreshed 300 ms later in the background when older
    /// than 30 minutes); an uncached mode loads with `isLoading` on. The same mode only logs.
    QCoro::Task<> switchLearningMode(LearningMode mode);
    /// Forgets every cache and reloads the current mode. Never throws.
    QCoro::Task<> refreshData();
    /// Forgets everything of the previous user; answers still in flight for him are dropped.
    void resetForUserSwitch();
    /// Removes the book from the plan; false while another removal runs or when it failed.
    QCoro::Task<bool> removeVocabularyBook(QString wordbookId);
    std::optional<LearningProgress> getBookProgress(const QString &wordbookId) const;
    /// Reloads one book's record after a learning run has saved its results.
    QCoro::Task<> updateSingleBookProgress(QString wordbookId);

    QCoro::Task<> startTraditionalLearning(QString wordbookId, bool isReviewMode);
    QCoro::Task<> startProgressiveLearning(QString wordbookId, bool isReviewMode);
    QCoro::Task<> startFlashcardLearning(QString wordbookId, bool isReviewMode, bool isSentenceMode);

    /// Hands the sign-in service the tab's reset (sign-out) and refresh (sign-in) steps; they act
    /// on the registered controller, when there is one.
    static void registerSessionHandoffs();

    /// Whether the learning page open at `route` already shows these arguments. Each learning mode
    /// registers its own test (its controller's fields) when it is built; without one a start
    /// always navigates.
    using SamePageProbe = std::function<bool(const QVariantMap &arguments)>;
    static void setSamePageProbe(const QString &routeName, SamePageProbe probe);

    /// Opens the daily preview: `words` and the callback that starts the run. The default pushes
    /// the preview page; tests put their own (an empty one restores the default).
    using PreviewOpener = std::function<void(QList<TodayWordDto> words, std::function<void()> onStart)>;
    static void setPreviewOpener(PreviewOpener opener);

    void onReady() override;

    // Exposed for tests and the tab.
    bool _isCacheValid(LearningMode mode) const;
    bool hasCache(LearningMode mode) const { return m_recordsCache.contains(int(mode)); }
    quint64 sessionNumber() const { return m_session; }

private:
    using RecordsResponse = HttpResponse<ApiResponse<QList<LearningRecordBean>>>;

    QCoro::Task<bool> _loadUserVocabularyBooks(LearningMode mode, bool light);
    static QCoro::Task<std::optional<bool>> _lightLoadOf(QPointer<VocabularyController> self, LearningMode mode);
    bool _handleRecordsResponse(const RecordsResponse &response, LearningMode mode, quint64 session);
    void _updateProgressFromRecord(const LearningRecordBean &record, QMap<QString, LearningProgress> &progress) const;
    void _loadFromCache(LearningMode mode);
    QCoro::Task<> _loadInitialData();
    void _clearCaches();
    void _setNetworkError(const QString &message);
    void _clearNetworkError();
    QString _userKey() const;
    void _setupCustomWordbookListener();

    bool _isAlreadyOnLearningPage(const QString &route, const QString &routeName, const QVariantMap &arguments) const;
    QCoro::Task<bool> _checkAndShowPreview(
        QString wordbookId, bool isReviewMode, QString wireName, std::function<void()> navigation);
    static void performNavigation(const QString &route, const QVariantMap &arguments);

    std::shared_ptr<VocabularyApi> m_api;
    HttpUtils *m_http;
    QMap<int, QList<LearningRecordBean>> m_recordsCache;
    QMap<int, QDateTime> m_cacheTimestamps;
    quint64 m_session = 0;
    int m_switchLoads = 0;
    bool m_listeningForCustomWordbooks = false;
};
