#pragma once

#include "base/base_controller.h"
#include "framework/observable.h"
#include "modules/grammar/models/grammar_question.h"
#include "modules/grammar/models/grammar_topic.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// The four figures of the topics page.
struct GrammarStatistics {
    int completed = 0;
    int total = 0;
    double progress = 0.0;
    double completionRate = 0.0;
};

/// The one state holder of the grammar course: the catalogue and its filters, completion and its
/// preferences, and a test run from its 40 questions to the credited score.
class GrammarController : public BaseController {
    Q_OBJECT
public:
    /// One link of the test chain: a bank's entry for a topic id.
    using Link = std::function<GrammarQuestionList(const QString &topicId)>;
    using CatalogueSource = std::function<QList<GrammarTopic>()>;

    static constexpr int kTestLength = 40;

    /// `catalogue` replaces the built-in course as the topics' source at `onInit` (the rule
    /// expansion and the restored completion still apply); `chain` replaces the twelve bank links
    /// (none given: the real banks, in order).
    explicit GrammarController(CatalogueSource catalogue = {}, QList<Link> chain = {}, QObject *parent = nullptr);

    /// The twelve bank links in the order the assembly consults them.
    static QList<Link> defaultChain();

    fw::ObservableList<GrammarTopic> topics;
    fw::Observable<int> currentTopicIndex{ 0 };
    fw::Observable<QString> currentCategory{ QStringLiteral("all") };
    fw::Observable<QString> searchKeyword;
    fw::Observable<bool> isTestMode{ false };
    fw::Observable<int> currentQuestionIndex{ 0 };
    fw::ObservableList<qint64> userAnswers;
    fw::ObservableList<GrammarQuestion> testQuestions;
    fw::Observable<QString> currentTestTopicId;
    fw::Observable<bool> showAnswerFeedback{ false };
    fw::Observable<qint64> selectedAnswerIndex{ -1 };
    fw::Observable<bool> isLastAnswerCorrect{ false };

    static inline const QString completedTopicsKey = QStringLiteral("grammar_completed_topics");
    static inline const QString progressKey = QStringLiteral("grammar_progress");

    void onInit() override;

    // Catalogue and filters.
    QStringList categories() const;
    void setCategory(const QString &category);
    void setSearchKeyword(const QString &keyword);
    QList<GrammarTopic> filteredTopics() const;
    void setCurrentTopicIndex(int index);
    GrammarStatistics statistics() const;

    // Completion.
    void markTopicCompleted(const QString &topicId);
    void updateTopicProgress(const QString &topicId, double score);

    // Test run.
    void startTest(const QString &topicId);
    void submitAnswer(qint64 optionIndex);
    void nextQuestion();
    /// Back to no run; the change notification follows on the next event-loop turn, never after
    /// the controller closed.
    void resetTest();
    void startComprehensiveTest();
    std::optional<QString> getRecommendedNextTopic() const;

Q_SIGNALS:
    /// The controller's change notification: views built on the whole controller rebuild.
    void changed();

private:
    /// The 69 topics: base, new, uncommon, advanced, detailed; then the rule expansion.
    void _initializeTopics();
    /// Gives every topic its final rule list (an expansion list for 24 ids, else its own).
    void _expandTopicRules();
    GrammarQuestionList _generateTestQuestions(const QString &topicId) const;
    void _finishTest();
    void _saveProgress();
    void _loadProgress();
    /// Index of the first topic with `topicId`, or -1.
    int indexOfTopic(const QString &topicId) const;

    CatalogueSource m_catalogue;
    QList<Link> m_chain;
};
