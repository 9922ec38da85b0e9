#pragma once

#include "base/model/learning_mode.h"
#include "framework/completion.h"
#include "modules/study_plan/data_source_type.h"
#include "modules/study_plan/study_plan_api.h"
#include "modules/walkman/models/walkman_word.h"

#include <QList>
#include <QObject>
#include <QVariant>

#include <QCoroTask>

#include <functional>
#include <optional>

class HttpUtils;

/// Chooses the walkman's wordbook, mode and word source, loads the first batch and further
/// batches, and starts speech preloading. Reports only through the callbacks of its owner.
class WalkmanDataLoader : public QObject {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const QList<WalkmanWord> &)> onWordsLoaded;
        std::function<void(bool)> onLoadingChanged;
        std::function<void(int)> onTotalWordCountChanged;
        std::function<void(bool)> onHasMoreDataChanged;
        std::function<void(bool)> onLoadingNextPageChanged;
        std::function<void()> onNoNewWords;
        std::function<void()> onStartAudioPreloading;
    };
    /// Shows the wordbook selector and answers its map, or nothing.
    using SelectorOpener = std::function<QCoro::Task<std::optional<QVariantMap>>()>;

    explicit WalkmanDataLoader(Callbacks callbacks, HttpUtils *http = nullptr, QObject *parent = nullptr);
    ~WalkmanDataLoader() override;

    /// Replaces the selector sheet (tests).
    void setSelectorOpener(SelectorOpener opener) { m_openSelector = std::move(opener); }

    /// The book from the route arguments, or the selector; then the first batch.
    QCoro::Task<> initDataFlow(QVariant routeArguments);
    QCoro::Task<> loadWords();
    QCoro::Task<> switchToReviewMode();
    /// One further batch; completes when done. Never two at a time.
    QCoro::Task<> loadNextPage();
    /// Completes when the further batch loading now has ended; at once when none is loading.
    QCoro::Task<> whenNextPageSettled();
    void checkPreload(int currentIndex, int loadedCount);
    void startAudioPreloading(const QList<WalkmanWord> &words);
    void preloadNextWordAudio(const WalkmanWord &word);
    QCoro::Task<> openWordbookSelector();

    std::optional<QString> bookId;
    std::optional<QString> bookName;
    LearningMode learningMode = LearningMode::traditional;
    DataSourceType dataSource = DataSourceType::newWords;
    int currentPage = 0;
    int pageSize = 20;
    int totalWordCount = 0;
    bool hasMoreData = true;
    bool isLoadingNextPage = false;

private:
    QCoro::Task<bool> _chooseBook();
    QCoro::Task<> _loadAllWordsFirstPage();
    QCoro::Task<> _loadAllWordsNextPage();
    QList<WalkmanWord> _fromToday(const QList<TodayWordDto> &words, const QString &tag) const;
    QList<WalkmanWord> _fromWordbook(const Json &data, qint64 *total, bool *hasNext) const;
    void _setHasMore(bool more);
    void _settleNextPage();
    static QList<QMap<QString, QString>> _speechItems(const WalkmanWord &word);

    Callbacks m_cb;
    HttpUtils *m_http;
    StudyPlanApi studyPlanApi;
    SelectorOpener m_openSelector;
    QList<fw::Completion<bool>> m_pageWaiters;
};
