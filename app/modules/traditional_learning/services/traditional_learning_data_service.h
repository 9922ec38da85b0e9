#pragma once

#include "base/model/learning_words_response.h"
#include "framework/observable.h"
#include "modules/traditional_learning/models/learning_question.h"
#include "modules/traditional_learning/services/learning_options_builder_service.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <memory>
#include <optional>

class EffectRandom;
class HttpUtils;

/// The word list and the answer record of one traditional run: loads the day's words, turns
/// them into questions, records answers, uploads them, collects the wrong ones and answers the
/// result page's lookups.
///
/// The upload record is kept apart from the on-screen record: it holds the answers of the first
/// pass (or of a review run) only, so practice answers never go, and answers a failed upload
/// left unsent still go with the next trigger after a practice pass began. An upload sends only
/// what the server has not confirmed yet and no running upload carries.
class TraditionalLearningDataService : public QObject {
    Q_OBJECT
public:
    static inline const QString learningMode = QStringLiteral("traditional");

    /// `http` null: the client singleton; `random` orders the options (entropy when null).
    explicit TraditionalLearningDataService(
        HttpUtils *http = nullptr, std::shared_ptr<EffectRandom> random = nullptr, QObject *parent = nullptr);
    ~TraditionalLearningDataService() override;

    fw::ObservableList<LearningWordData> learningWords;
    fw::ObservableList<QString> answeredWordIds;
    fw::ObservableList<bool> answerResults;
    fw::Observable<bool> isReviewMode{ false };
    fw::Observable<bool> isPracticeReview{ false };
    fw::Observable<std::optional<QVariantMap>> firstLearningStatistics;
    fw::Observable<bool> isDailyGoalCompleted{ false };
    fw::Observable<bool> isNoReviewContent{ false };
    fw::Observable<bool> isNoLearningContent{ false };

    /// True when `learningWords` holds words to learn. Never throws.
    QCoro::Task<bool> loadLearningWords(std::optional<QString> bookId, int learningGoal);
    QList<LearningQuestion> convertWordsToQuestions() const;
    /// Distractors still come from the whole run.
    QList<LearningQuestion> convertWrongWordsToQuestions(const QList<LearningWordData> &words) const;
    std::optional<LearningWordData> getCurrentWordData(int index) const;
    QString getCurrentWordId(int index) const;
    void recordAnswerResult(const QString &wordId, bool isCorrect);
    /// Sends what is due; true when nothing was due or the server stored it. Never throws; safe
    /// to outlive the service.
    QCoro::Task<bool> saveLearningRecords(
        std::optional<QString> bookId, std::optional<QString> customSuccessMessage = std::nullopt);
    /// Answers of the upload record not confirmed by the server and not in a running upload.
    int pendingUploadCount() const;
    QList<LearningWordData> getWrongAnsweredWords() const;
    void saveFirstLearningStatistics(int totalQuestions);
    QVariantMap getLearningStatistics(int totalQuestions) const;
    void resetForPracticeReview();
    void clearAllData();

    std::optional<QString> getPronunciationFromAPI(const QString &word) const;
    std::optional<QString> getExampleSentenceFromAPI(const QString &word) const;
    std::optional<QString> getExampleTranslationFromAPI(const QString &word) const;
    std::optional<QString> getPartOfSpeechFromAPI(const QString &word) const;
    QString getExplanationFromAPI(const QString &word) const;

    bool isTraditionalLetterReplacementEnabled() const;
    bool isSpellingStageEnabled() const;
    bool isWrongWordsReviewEnabled() const;
    bool isTraditionalQuestionAutoplayMuted() const;
    bool isSimultaneousAudioEnabled() const;

    /// "ru" when the text holds a Cyrillic letter, else "zh".
    static QString languageOf(const QString &text);
    static bool hasCyrillic(const QString &text);

private:
    struct UploadLedger {
        QStringList order;
        QHash<QString, bool> results;
        QHash<QString, bool> confirmed;
        QHash<QString, bool> inFlight;
    };
    QList<LearningQuestion> _convert(const QList<LearningWordData> &words) const;
    const LearningWordData *_findByText(const QString &word) const;
    bool _userBool(const QString &name, bool defaultValue) const;
    void _startEarlyAudioPreloading() const;
    void _startBatchPreloading() const;
    static QCoro::Task<bool> _upload(std::shared_ptr<UploadLedger> ledger, HttpUtils *http, QString bookId, bool review,
        QStringList ids, QList<bool> results, QString successMessage);
    static QCoro::Task<> _refreshVocabularyData(QString bookId);

    HttpUtils *m_http;
    std::shared_ptr<EffectRandom> m_random;
    LearningOptionsBuilderService m_optionsBuilder;
    std::shared_ptr<UploadLedger> m_ledger;
};
