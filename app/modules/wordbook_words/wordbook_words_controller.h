#pragma once

#include "base/api/vocabulary_api.h"
#include "base/base_controller.h"
#include "base/bean/reroror_word_dto.h"
#include "framework/observable.h"
#include "modules/custom_wordbook/custom_wordbook_changed_flag.h"
#include "modules/wordbook_words/wordbook_quick_review_mixin.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class HttpUtils;
class ScrollController;
class SpeechPlayback;
class WordbookAudioService;
class WordbookExportService;

/// The word list of one wordbook ("/wordbook-words"): pages of 20 from the server, server-side
/// search, paging near the end of the list, a snapshot kept around the quick review, and the way
/// into pronunciation, the lookup sheet and the image export. Every list load carries a request
/// number; a reply of an older load is dropped, so a late page never lands on a newer list.
class WordbookWordsController : public BaseController, public WordbookQuickReviewMixin {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("WordbookWordsController");
    static inline const QString &changedFlagTag = CustomWordbookChangedFlag::tag;
    static constexpr int defaultPageSize = 20;
    static constexpr double loadMoreThreshold = 200;
    static constexpr int customEventDelayMs = 1000;
    static constexpr int restoreDelayMs = 100;

    /// What became of one page load.
    enum class LoadOutcome { applied, failed, superseded, skipped };

    /// `arguments`: the route's map, "wordbookId" read from it. `speech` null: the app's speech.
    explicit WordbookWordsController(QVariant arguments = {}, HttpUtils *http = nullptr,
        std::shared_ptr<SpeechPlayback> speech = nullptr, QObject *parent = nullptr);
    ~WordbookWordsController() override;

    void onInit() override;
    void onClose() override;

    fw::Observable<QString> wordbookId;
    fw::Observable<std::optional<WordbookInfoDto>> wordbookInfo;
    fw::ObservableList<RerororWordDto> words;
    fw::Observable<int> currentPage{ 1 };
    fw::Observable<int> pageSize{ defaultPageSize };
    fw::Observable<int> totalCount{ 0 };
    fw::Observable<int> totalPages{ 0 };
    fw::Observable<bool> hasNext{ false };
    fw::Observable<bool> hasPrevious{ false };
    fw::Observable<QString> searchKeyword;
    fw::Observable<bool> isLoadingMore{ false };
    fw::Observable<bool> hasReachedEnd{ false };
    fw::Observable<QString> hideMode{ QStringLiteral("none") };

    ScrollController *scrollController() const { return _scrollController; }
    WordbookAudioService &audio() const { return *m_audio; }
    WordbookExportService &exporter() const { return *m_export; }

    QCoro::Task<LoadOutcome> loadWordbookWords(bool refresh = false);
    QCoro::Task<> refreshData();
    void searchWords(const QString &keyword);
    void clearSearch();
    void setHideMode(const QString &mode);
    void saveCurrentState();
    QCoro::Task<> restoreSavedState();
    bool hasSavedState() const { return !savedWords.isEmpty(); }
    QCoro::Task<> playPronunciation(QString wordId, QString text);
    QCoro::Task<> playExamplePronunciation(QString example);
    void preloadWordsAudio(const QList<RerororWordDto> &list);
    QCoro::Task<> openDictionary(QString word);
    QCoro::Task<> exportWordbookToImages();

    // Quick review (wordbook_quick_review_mixin.cpp).
    QCoro::Task<> startQuickReview(std::optional<QString> startWordId = std::nullopt);
    QCoro::Task<> loadMoreQuickReviewWords();
    std::optional<RerororWordDto> currentQuickWord() const;
    void stopQuickReview();
    /// The pager shows index `i`: loads the next batch near the end and preloads speech.
    void onQuickPageChanged(int i);
    /// Whether automatic speech is on (the speech service's setting; tests replace it).
    std::function<bool()> autoPlayEnabled;

    /// The plain snapshot, read by tests.
    double savedScrollOffset = 0;
    QList<RerororWordDto> savedWords;
    int savedPage = 1;
    int savedTotalCount = 0;
    int savedTotalPages = 0;
    bool savedHasNext = false;
    bool savedHasPrevious = false;
    bool savedHasReachedEnd = false;

private:
    QCoro::Task<> _autoLoadMore();
    void _setupScrollListener();
    void _listenToCustomWordbookEvents();
    void _reloadFromFirstPage(const QString &why);
    void _clearWordbookData();
    QCoro::Task<bool> _loadFirstPageForQuickReview();
    QCoro::Task<bool> _loadQuickReviewPage(int page, quint64 generation);
    void _preloadNextWords(int start);

    std::unique_ptr<VocabularyApi> m_api;
    WordbookAudioService *m_audio;
    std::unique_ptr<WordbookExportService> m_export;
    ScrollController *_scrollController = nullptr;
    QVariant m_arguments;
    /// Number of the newest list load; a reply with an older number is dropped.
    quint64 m_requestSerial = 0;
};
