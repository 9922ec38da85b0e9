#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "modules/learning_record/models/learned_word_dto.h"
#include "modules/learning_record/services/learning_record_api.h"

#include <QString>
#include <QVariant>

#include <QCoroTask>

#include <optional>

/// The learning record's list of learned words: paging by 20 from the server, most recently
/// learned first, the mastered / due-for-review filters, the learning-mode filter and the display
/// hide mode. Shared by the list page, its cards and the word-detail pager.
///
/// Full reloads are numbered: only the newest one's answer is applied, and a further page that
/// was asked for before a newer reload started is dropped when it arrives.
class LearningRecordController : public fw::Controller {
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("LearningRecordController");
    static inline const QString hideModeKey = QStringLiteral("learningRecordHideMode");
    static inline const QString noneMode = QStringLiteral("none");
    static inline const QString chineseMode = QStringLiteral("chinese");
    static inline const QString rerororMode = QStringLiteral("reroror");
    static inline const QString failedText = QStringLiteral("加载失败，请重试");
    /// Delay before the controller looks for the learning-completed flag.
    static constexpr qint64 learningEventsDelayMs = 1000;
    /// Words taken from one page (ten times the page size asked for): each one becomes a card.
    static constexpr qsizetype maxWordsPerPage = 200;

    /// `arguments`: the route's; {"filter": "review"} opens with `reviewOnly` on.
    explicit LearningRecordController(QVariant arguments = {}, HttpUtils *http = nullptr, QObject *parent = nullptr);

    fw::Observable<bool> isLoading{ false };
    fw::Observable<bool> isLoadingMore{ false };
    fw::Observable<bool> hasError{ false };
    fw::Observable<QString> errorMessage;
    fw::ObservableList<LearnedWordDto> learnedWords;
    fw::Observable<qint64> totalCount{ 0 };
    fw::Observable<qint64> currentPage{ 1 };
    fw::Observable<bool> hasNext{ false };
    fw::Observable<std::optional<QString>> learningModeFilter;
    fw::Observable<std::optional<QString>> wordbookIdFilter;
    fw::Observable<bool> masteredOnly{ false };
    fw::Observable<bool> reviewOnly{ false };
    fw::Observable<QString> sortBy{ QStringLiteral("lastLearnedAt") };
    fw::Observable<QString> sortOrder{ QStringLiteral("desc") };
    fw::Observable<int> currentWordIndex{ 0 };
    fw::Observable<QString> hideMode{ noneMode };

    bool hideTranslation() const { return hideMode() == chineseMode; }

    void onInit() override;
    void onReady() override;
    void onClose() override;

    QCoro::Task<> loadLearnedWords(bool isLoadMore = false);
    QCoro::Task<> loadMore();
    QCoro::Task<> refreshData();

    void setLearningModeFilter(std::optional<QString> mode);
    void setMasteredOnly(bool value);
    void setReviewOnly(bool value);
    void clearMasteredAndReviewFilters();
    void clearFilters();

    QCoro::Task<> setHideMode(QString mode);
    QCoro::Task<> toggleHideMode();
    QCoro::Task<> toggleHideTranslation();

    void setCurrentWordIndex(int index);
    std::optional<LearnedWordDto> getCurrentWord() const;

    /// The request the present state asks for (page 1, or the page after `currentPage`).
    LearnedWordsRequestDto buildRequest(bool isLoadMore) const;

    /// Mastered, not mastered and due words of `words`; due: a next review before `nowMs`.
    struct Summary {
        int mastered = 0;
        int notMastered = 0;
        int due = 0;
    };
    static Summary summarise(const QList<LearnedWordDto> &words, qint64 nowMs);
    static bool isHideMode(const QString &mode);

    /// The learning-completed subscription is live.
    bool isListeningToLearningEvents() const { return !m_learningEvents.isDisposed(); }

    /// The feature's start-up step: a sign-out deletes this controller when it is registered.
    static void registerSessionHandoffs();

private:
    void _reload();
    void _listenToLearningEvents();
    void _onLearningCompleted(bool value);
    void _applyPage(const LearnedWordsResponseDto &page, bool isLoadMore);
    QCoro::Task<> _storeHideMode(QString mode);

    QVariant m_arguments;
    LearningRecordApi m_api;
    fw::Worker m_learningEvents;
    quint64 m_generation = 0;
    quint64 m_moreSeq = 0;
};
