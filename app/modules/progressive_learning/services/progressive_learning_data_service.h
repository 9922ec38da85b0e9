#pragma once

#include "base/model/learning_words_response.h"
#include "framework/completion.h"
#include "framework/observable.h"
#include "modules/progressive_learning/models/progressive_learning_group.h"
#include "modules/vocabulary/models/learning_progress.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class EffectRandom;
class HttpUtils;

/// The progressive mode's link to the server and to the wordbooks tab: loads the day's words
/// (a failure or an empty answer becomes an empty reason), cuts them into groups and sends the
/// session's results. Results the server confirmed are remembered, so a later save sends only
/// new or changed ones.
class ProgressiveLearningDataService {
public:
    static inline const QString learningMode = QStringLiteral("progressive");

    /// `http` null: the client singleton; `random` is handed to the groups (their stage order).
    explicit ProgressiveLearningDataService(HttpUtils *http = nullptr, std::shared_ptr<EffectRandom> random = nullptr);

    fw::Observable<std::optional<LearningEmptyReason>> emptyReason;

    /// What a load found: the words in the server's order, or none and the reason.
    struct LoadOutcome {
        std::optional<QList<LearningWordData>> words;
        std::optional<LearningEmptyReason> reason;
    };
    /// Clears `emptyReason` and asks for the day's words. Never throws; the task does not touch
    /// the service once it suspends (its page may close meanwhile): the caller hands the outcome
    /// to `applyOutcome`.
    QCoro::Task<LoadOutcome> loadLearningWords(int learningGoal, bool review, QString wordbookId);
    /// Publishes the outcome's reason in `emptyReason`.
    void applyOutcome(const LoadOutcome &outcome);
    /// ceil(n / size) groups in order; only the last may be smaller. A size below 1 counts as 1.
    QList<ProgressiveGroupPtr> createGroups(const QList<LearningWordData> &words, int groupSize) const;
    /// Sends every rated or judged word once per id (first occurrence), leaving out what the
    /// server already confirmed with the same correctness. The lists are taken before the call
    /// suspends, so the caller may clear its groups at once. True when the server has every
    /// result; false when nothing was interacted with or the save failed. Never throws; safe to
    /// outlive the service.
    QCoro::Task<bool> saveLearningRecord(QList<ProgressiveGroupPtr> groups, bool review, QString wordbookId);
    /// The correctness sent for one word: rated know or vague is right; rated unknown is wrong
    /// after a wrong choice, spelling or match; unrated is wrong.
    static bool isWordCorrectlyAnswered(const ProgressiveLearningWord &word);
    /// Refreshes the wordbook's progress on the wordbooks tab; returns at once.
    static void refreshVocabularyData(const QString &wordbookId);

    /// Ids and correctness of one save, in sending order.
    using RecordList = QList<QPair<QString, bool>>;
    static RecordList collectRecords(const QList<ProgressiveGroupPtr> &groups);

    /// Records calls this service has made (tests and logs).
    int recordCallsMade() const { return m_ledger->calls; }

private:
    struct Ledger {
        QHash<QString, bool> confirmed;
        std::optional<fw::Completion<bool>> tail;
        int calls = 0;
    };
    static QCoro::Task<LoadOutcome> _fetch(HttpUtils *http, int learningGoal, bool review, QString wordbookId);
    static QCoro::Task<bool> _send(
        std::shared_ptr<Ledger> ledger, HttpUtils *http, RecordList records, bool review, QString wordbookId);

    HttpUtils *m_http;
    std::shared_ptr<EffectRandom> m_random;
    std::shared_ptr<Ledger> m_ledger;
};
