#pragma once

#include "base/base_controller.h"
#include "base/bean/dictionary_data.h"
#include "base/bean/morphology_results.h"
#include "framework/observable.h"
#include "global/services/stress/stress_result.h"
#include "global/services/stress/stress_service.h"
#include "modules/dictionary/controllers/dictionary_audio_preloader.h"
#include "modules/dictionary/controllers/dictionary_favorite_manager.h"
#include "modules/dictionary/controllers/dictionary_history_manager.h"
#include "modules/dictionary/controllers/dictionary_query_stack_manager.h"
#include "modules/dictionary/models/case_relation.h"
#include "modules/morphology/services/dictionary_morphology_manager.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class DictionaryService;

/// The one dictionary controller of the application: the search box and its suggestion list,
/// the shown entry with its favourite mark, morphology and case relation, the tabs, the
/// back/forward stack and the history. The dictionary page, its history page, the entry view and
/// the word lookup sheet all share it.
///
/// Every lookup and pick takes a number: an answer for an entry that is no longer the newest
/// request is dropped, and `isSearching` stays set while any lookup of this controller runs.
class DictionaryController : public BaseController {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("DictionaryController");
    static constexpr qint64 routeSearchDelayMs = 120;
    static constexpr int maxSuggestions = 5;
    /// The copy waits this long for the stress lookup, then copies without the stress line.
    static constexpr qint64 copyStressLimitMs = 5000;

    explicit DictionaryController(QObject *parent = nullptr);
    ~DictionaryController() override;

    using Entry = std::shared_ptr<const DictionaryData>;

    fw::Observable<QString> searchQuery;
    fw::Observable<Entry> dictionaryData;
    fw::Observable<bool> isSearching{ false };
    fw::Observable<QString> searchHint{ QStringLiteral(u"输入单词、句子或中文（建议单词）") };
    fw::Observable<int> selectedTabIndex{ 0 };
    fw::Observable<QString> dailyTip;
    fw::ObservableList<SearchResultItem> searchResults;
    fw::Observable<bool> showingSearchResults{ false };
    fw::Observable<bool> showInitialView{ true };
    fw::Observable<std::shared_ptr<const CaseRelationResult>> caseRelationResult;
    fw::Observable<bool> isLoadingCaseRelation{ false };
    /// What the last lookup's failure tells the learner (the app's network text for a request
    /// that got no answer); empty while a lookup runs or after one that reached the server.
    fw::Observable<QString> searchFailure;

    /// The learner's text for a failure: a transport failure becomes the app's network text.
    static QString failureMessage(const QString &failure);
    /// A copy waits for its stress lookup: one at a time, and the copy button shows it is busy.
    fw::Observable<bool> isCopying{ false };

    DictionaryService *dictionaryService;
    StressService stressService;
    DictionaryHistoryManager *historyManager;
    DictionaryFavoriteManager *favoriteManager;
    DictionaryMorphologyManager *morphologyManager;
    DictionaryQueryStackManager *queryStackManager;
    DictionaryAudioPreloader audioPreloader;

    static const QStringList &dailyTips();

    // Read-only views of the helpers.
    const fw::ObservableList<QString> &searchHistory() const { return historyManager->searchHistory; }
    bool canGoBack() const { return queryStackManager->canGoBack(); }
    bool canGoForward() const { return queryStackManager->canGoForward(); }
    const fw::Observable<bool> &isFavorited() const { return favoriteManager->isFavorited; }
    const fw::Observable<bool> &isCheckingFavorite() const { return favoriteManager->isCheckingFavorite; }
    const fw::Observable<bool> &isTogglingFavorite() const { return favoriteManager->isToggling; }
    const fw::Observable<std::shared_ptr<const SmartAnalysisResult>> &morphologyAnalysis() const
    {
        return morphologyManager->morphologyAnalysis;
    }
    const fw::Observable<std::shared_ptr<const RootAspectAnalysisResult>> &rootAspectAnalysis() const
    {
        return morphologyManager->rootAspectAnalysis;
    }
    bool isBkrsTabEnabled() const;
    bool isQianyiXTabEnabled() const;

    void onInit() override;
    void onReady() override;

    QCoro::Task<> queryContent(QString word);
    QCoro::Task<> searchDictionary();
    QCoro::Task<> selectSearchResult(SearchResultItem item);
    void updateSearchQuery(const QString &text);
    void hideSuggestions();
    void switchTab(int index);
    QString getBkrsUrl() const;
    QString getQianyiXUrl() const;
    void goBackToPreviousQuery();
    void goForwardToNextQuery();
    QCoro::Task<> removeSearchHistoryAt(int index);
    QCoro::Task<> clearSearchHistory();
    QCoro::Task<> toggleFavorite();
    QCoro::Task<std::optional<SpellCheckResult>> checkSpelling(QString word);
    /// The shown entry and its morphology as text on the clipboard.
    QCoro::Task<> copyAllContent();

    /// The exported text of `entry` (blocks of the copy), with the stress lookup's result.
    static QString buildExportText(
        const DictionaryData &entry, const SmartAnalysisResult *analysis, const std::optional<StressResult> &stress);
    static QString _morphologyExport(const SmartAnalysisResult &analysis);

    void _triggerAutoSearchFromRoute();
    static bool _isChineseText(const QString &text);
    static bool _isRerororText(const QString &text);
    static bool _isValidDictionaryInput(const QString &text);
    /// The toast text for input the check refused.
    static QString _invalidInputMessage(const QString &text);
    static QString _hintFor(const QString &text);

    /// Whether a stack entry was restored with the analysis it kept (tests read it).
    quint64 shownSerial() const { return m_shownSlot; }

Q_SIGNALS:
    /// After a back/forward step changed the shown entry.
    void stackMoved();

private:
    void _initializeManagers();
    void _updateDailyTip();
    void _showInvalidInputMessage(const QString &text);
    /// Whether `text` (trimmed) may be looked up; if not, the user is told why.
    bool _acceptInput(const QString &text);
    void _handleSearchResults(const QList<SearchResultItem> &results, quint64 request);
    QCoro::Task<> _handleNoResults(QString text, quint64 request);
    QCoro::Task<> _checkSpellingAndShowSuggestions(QString text, quint64 request);
    void _handleSearchError(const QString &error);
    QCoro::Task<> _selectSearchResult(SearchResultItem item, bool hideList, quint64 request);
    void _updateSearchHint(const QString &text);
    void _clearCaseRelation();
    QCoro::Task<> _loadCaseRelation(Entry entry, quint64 slot);
    /// Stack push, then preloading, favourite check, morphology and case relation.
    void _onEntryShown(Entry entry);
    void _restoreStackEntry(const DictionaryStackEntry &slot);
    void _beginBusy();
    void _endBusy();
    bool _isCurrentRequest(quint64 request) const { return request == m_request; }

    bool hasAutoSearched = false;
    std::optional<QString> lastAutoSearchWord;
    quint64 m_request = 0;
    quint64 m_shownSlot = 0;
    quint64 m_caseRun = 0;
    int m_busy = 0;
};
