/*
 * Holds the grammar topics, their filters and completion, and runs tests on them. onInit() builds
 * the catalogue and lays the saved completion over it. A test goes through startTest(), then
 * submitAnswer() and nextQuestion() for each question, until _finishTest() turns the answers into
 * a score that updateTopicProgress() stores and saves. State lives in observable fields, and the
 * public methods that change it emit changed() afterwards so listeners see the finished result.
 */
#include "modules/grammar/grammar_controller.h"

#include "base/json.h"
#include "framework/async.h"
#include "modules/grammar/grammar_analytics.h"
#include "modules/grammar/services/grammar_bank_repository.h"
#include "modules/grammar/services/grammar_course_data.h"
#include "modules/grammar/services/grammar_exercise_advanced.h"
#include "modules/grammar/services/grammar_exercise_types.h"
#include "modules/grammar/services/grammar_test_bank.h"
#include "modules/grammar/services/grammar_test_bank_supplement.h"
#include "modules/grammar/services/grammar_test_extended.h"
#include "modules/grammar/services/grammar_test_part_two.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <exception>
#include <stdexcept>

namespace {

const QString kGrammarControllerTag = QStringLiteral("GrammarController");

// The last resort when even the fall-back data cannot be read: a test always has a question.
GrammarQuestion grammarBuiltInSample(const QString &topicId)
{
    return GrammarQuestion(QStringLiteral("q_default"), topicId, QStringLiteral("这是一道示例题目"),
        { QStringLiteral("选项A"), QStringLiteral("选项B"), QStringLiteral("选项C"), QStringLiteral("选项D") }, 0,
        QStringLiteral("这是示例解释。"));
}

} // namespace

// An empty chain selects defaultChain(), and an empty catalogue makes _initializeTopics() use the
// built-in lists, so a caller can replace either one alone.
GrammarController::GrammarController(CatalogueSource catalogue, QList<Link> chain, QObject *parent)
    : BaseController(parent), m_catalogue(std::move(catalogue)),
      m_chain(chain.isEmpty() ? defaultChain() : std::move(chain))
{
}

// Question sources in order of priority. _generateTestQuestions() stops once it has enough, so
// moving an entry changes which questions a test contains and later entries may not run at all.
QList<GrammarController::Link> GrammarController::defaultChain()
{
    return {
        &GrammarTestBank::getAdvancedTests,
        &GrammarTestBankSupplement::getSupplementTests,
        &GrammarTestExtended::getAllExtendedTests,
        &GrammarExerciseAdvanced::generateComprehensiveTests,
        &GrammarExerciseTypes::generateMixedExercises,
        &GrammarTestSyntax::getSyntaxTests,
        &GrammarTestSyntaxPart2::getSyntaxPart2Tests,
        &GrammarTestSyntaxPart3::getSyntaxPart3Tests,
        &GrammarTestPhonetics::getPhoneticsTests,
        &GrammarTestStyle::getStyleTests,
        &GrammarTestVocabulary::getVocabularyTests,
        &GrammarTestOthers::getOthersTests,
    };
}

void GrammarController::onInit()
{
    BaseController::onInit();
    // Topics must be in place before the progress is loaded: saved ids are matched against them,
    // and expanding the rules resets completion.
    _initializeTopics();
    _loadProgress();
}

void GrammarController::_initializeTopics()
{
    QList<GrammarTopic> all;
    if (m_catalogue) {
        all = m_catalogue();
    } else {
        // The lists are joined without looking for repeated ids; for a repeated id, indexOfTopic()
        // finds the earliest entry, so the order here matters.
        all = grammarBaseTopics();
        all += GrammarDataExpansionPart4::getNewTopics();
        all += GrammarDataExpansionPart5::getUncommonTopics();
        all += AdvancedGrammarTopics::getAdvancedTopics();
        all += GrammarRulesDetailed::getDetailedTopics();
    }
    topics.set(all);
    _expandTopicRules();
}

// Gives topics listed in the table their detailed rules in place of their own. A topic that ends
// up with rules, from the table or its own, starts again as not completed with progress 0.
void GrammarController::_expandTopicRules()
{
    using RuleList = QList<GrammarRule> (*)();
    struct Expansion {
        const char *topicId;
        RuleList rules;
    };
    // Matched in this order; the first equal id wins.
    static const Expansion kExpansions[] = {
        { "noun_cases", &GrammarRulesExpansion::getNounCasesRules },
        { "verb_aspects", &GrammarRulesExpansion::getVerbAspectsRules },
        { "adjective_agreement", &GrammarRulesExpansion::getAdjectiveAgreementRules },
        { "word_order", &GrammarRulesExpansion::getWordOrderRules },
        { "pronouns", &GrammarRulesExpansion::getPronounRules },
        { "numerals", &GrammarRulesExpansion::getNumeralRules },
        { "prepositions", &GrammarRulesExpansion::getPrepositionRules },
        { "tenses", &GrammarRulesExpansion::getTenseRules },
        { "voice", &GrammarRulesExpansion::getVoiceRules },
        { "action_verbs", &GrammarRulesExpansion::getActionVerbRules },
        { "conditionals", &GrammarRulesExpansion2::getConditionalsRules },
        { "comparison", &GrammarRulesExpansion2::getComparisonRules },
        { "participles", &GrammarRulesExpansion3::getParticipleDetailedRules },
        { "gerunds", &GrammarRulesExpansion2::getGerundRules },
        { "complex_sentences", &GrammarRulesExpansion2::getComplexSentenceRules },
        { "mood_modality", &GrammarRulesExpansion2::getMoodModalityRules },
        { "verbs_of_motion", &GrammarRulesExpansion3::getMotionVerbRules },
        { "impersonal_sentences", &GrammarRulesExpansion3::getImpersonalRules },
        { "reported_speech", &GrammarRulesExpansion3::getReportedSpeechRules },
        { "hypothetical_wishes", &GrammarRulesExpansion3::getHypotheticalRules },
        { "emphasis_focus", &GrammarRulesExpansion3::getEmphasisRules },
        { "lexical_grammar", &GrammarRulesExpansion3::getLexicalGrammarRules },
        { "phonetic_grammar", &GrammarRulesExpansion3::getPhoneticGrammarRules },
        { "stylistic_grammar", &GrammarRulesExpansion3::getStylisticGrammarRules },
    };
    QList<GrammarTopic> all = topics.value();
    for (GrammarTopic &t : all) {
        // The topic's own rules are the default when no table entry matches.
        QList<GrammarRule> selected = t.rules;
        for (const Expansion &e : kExpansions) {
            if (t.id == QLatin1String(e.topicId)) {
                selected = e.rules();
                break;
            }
        }
        // With no rules from either side the topic is left as it is, including its completion and
        // progress.
        if (selected.isEmpty())
            continue;
        t.rules = selected;
        t.isCompleted = false;
        t.progress = 0.0;
    }
    topics.set(all);
}

// --- catalogue ------------------------------------------------------------------------------------

QStringList GrammarController::categories() const
{
    QStringList out{ QStringLiteral("all") };
    for (const GrammarTopic &t : topics.value()) {
        // The leading "all" is skipped in the comparison, as it stands for no filter and is not a
        // topic's category. Categories follow in first-seen order.
        if (!out.mid(1).contains(t.category))
            out << t.category;
    }
    return out;
}

void GrammarController::setCategory(const QString &category)
{
    currentCategory.set(category);
    Q_EMIT changed();
}

void GrammarController::setSearchKeyword(const QString &keyword)
{
    searchKeyword.set(keyword);
    Q_EMIT changed();
}

// A topic has to pass both filters. The keyword is compared in lower case with title, description
// and key points, and one match is enough; an empty keyword lets everything through.
QList<GrammarTopic> GrammarController::filteredTopics() const
{
    const QString category = currentCategory.value();
    const QString keyword = searchKeyword.value().toLower();
    QList<GrammarTopic> out;
    for (const GrammarTopic &t : topics.value()) {
        if (category != QStringLiteral("all") && category != t.category)
            continue;
        if (!keyword.isEmpty()) {
            bool found = t.title.toLower().contains(keyword) || t.description.toLower().contains(keyword);
            // Key points are searched only when title and description did not match, and the loop
            // ends at the first hit.
            for (int i = 0; !found && i < t.keyPoints.size(); ++i)
                found = t.keyPoints[i].toLower().contains(keyword);
            if (!found)
                continue;
        }
        out << t;
    }
    return out;
}

void GrammarController::setCurrentTopicIndex(int index)
{
    // The index refers to the full topic list, not to filteredTopics(). A value outside it is
    // ignored and no signal is sent.
    if (index < 0 || index >= topics.size())
        return;
    currentTopicIndex.set(index);
    Q_EMIT changed();
}

GrammarStatistics GrammarController::statistics() const
{
    GrammarStatistics s;
    s.total = int(topics.size());
    // Progress is the mean over all topics, while the completion rate counts finished ones.
    // Progress values 1, 1, 0.5 and 0 with two completed topics give 0.625 and 0.5.
    double progress = 0.0;
    for (const GrammarTopic &t : topics.value()) {
        s.completed += t.isCompleted ? 1 : 0;
        progress += t.progress;
    }
    // An empty catalogue skips the division by zero.
    if (s.total > 0) {
        s.progress = progress / s.total;
        s.completionRate = double(s.completed) / s.total;
    }
    return s;
}

// Returns the first position with this id, or -1, which callers must check before using it as an
// index.
int GrammarController::indexOfTopic(const QString &topicId) const
{
    const QList<GrammarTopic> &all = topics.value();
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].id == topicId)
            return i;
    }
    return -1;
}

// --- completion -----------------------------------------------------------------------------------

void GrammarController::markTopicCompleted(const QString &topicId)
{
    const int at = indexOfTopic(topicId);
    // An unknown id changes nothing: no save and no signal.
    if (at < 0)
        return;
    topics.update([&](QList<GrammarTopic> &all) { all[at] = all[at].copyWith(true, 1.0); });
    _saveProgress();
    Q_EMIT changed();
}

void GrammarController::updateTopicProgress(const QString &topicId, double score)
{
    const int at = indexOfTopic(topicId);
    if (at < 0)
        return;
    // The latest score replaces the stored one even when it is lower, and completion follows it:
    // 1.0 marks the topic as completed, 0.95 does not.
    topics.update([&](QList<GrammarTopic> &all) { all[at] = all[at].copyWith(score >= 1.0, score); });
    _saveProgress();
    Q_EMIT changed();
}

// Writes the state of all topics, not just the changed one. A failure is logged and goes no
// further, so the change in memory stands even if it could not be stored.
void GrammarController::_saveProgress()
{
    try {
        SpService *sp = SpService::ready();
        // Thrown to reach the handler below, so a closed store is logged in the same way as other
        // errors.
        if (!sp)
            throw std::runtime_error("the preferences store is not open");
        QStringList completed;
        Json progress = Json::object();
        for (const GrammarTopic &t : topics.value()) {
            if (t.isCompleted)
                completed << t.id;
            // When two topics share an id, the progress of the first is kept.
            if (!progress.contains(toStdString(t.id)))
                progress[toStdString(t.id)] = t.progress;
        }
        // Neither write is waited for, so the method can return before the data is stored.
        fw::fireAndForget(
            sp->setList(completedTopicsKey, completed), QStringLiteral("GrammarController _saveProgress"));
        fw::fireAndForget(
            sp->setString(progressKey, toQString(progress.dump())), QStringLiteral("GrammarController _saveProgress"));
    } catch (...) {
        LogUtils::printErrorStack(fw::describeException(std::current_exception()), QString(),
            QStringLiteral("GrammarController _saveProgress"));
    }
}

void GrammarController::_loadProgress()
{
    try {
        SpService *sp = SpService::ready();
        if (!sp)
            throw std::runtime_error("the preferences store is not open");
        // Only completion survives a restart: the stored scores are not read back.
        const QStringList completed = sp->getList(completedTopicsKey);
        // With no saved completion the topics stay exactly as _initializeTopics() left them.
        if (completed.isEmpty())
            return;
        QList<GrammarTopic> restored = topics.value();
        for (GrammarTopic &t : restored) {
            // Progress is rebuilt from completion alone: a listed topic gets 1.0 and any other
            // 0.0, so one left at 0.8 starts again from 0.
            const bool done = completed.contains(t.id);
            t = t.copyWith(done, done ? 1.0 : 0.0);
        }
        topics.set(restored);
    } catch (...) {
        LogUtils::printErrorStack(fw::describeException(std::current_exception()), QString(),
            QStringLiteral("GrammarController _loadProgress"));
    }
}

// --- test run -------------------------------------------------------------------------------------

GrammarQuestionList GrammarController::_generateTestQuestions(const QString &topicId) const
{
    // Collects questions for one topic from the chain, fills up a short test and cuts a long one.
    // If the first link gives 25 and the second 30, the third is not asked and the 55 are cut to
    // 40.
    GrammarQuestionList questions;
    for (int i = 0; i < m_chain.size(); ++i) {
        // The first link always runs; each later one only while the test is short.
        if (i > 0 && questions.size() >= kTestLength)
            break;
        questions += m_chain[i](topicId);
    }
    if (questions.size() < kTestLength) {
        // The fallback bank is read only when the whole chain came up short; its questions are
        // added to those already found.
        GrammarQuestionList fallback = GrammarBankRepository::instance().fallback(topicId);
        if (fallback.isEmpty())
            fallback.append(grammarBuiltInSample(topicId));
        questions += fallback;
    }
    // Top up with the same records, from the head, until there are 40.
    while (!questions.isEmpty() && questions.size() < kTestLength) {
        // Each round can at most double the list: 15 questions become 30, then the first 10 are
        // added to make 40. The list is not empty here, so every round adds something and the loop
        // ends.
        const qsizetype n = questions.size();
        questions += questions.mid(0, std::min<qsizetype>(n, kTestLength - n));
    }
    return questions.mid(0, kTestLength);
}

void GrammarController::startTest(const QString &topicId)
{
    // Switching to another topic clears the old run first. This has to happen before the new id is
    // set, because resetTest() empties it.
    if (!currentTestTopicId.value().isEmpty() && currentTestTopicId.value() != topicId)
        resetTest();
    currentTestTopicId.set(topicId);
    isTestMode.set(true);
    currentQuestionIndex.set(0);
    userAnswers.clear();
    testQuestions.set(_generateTestQuestions(topicId));
    Q_EMIT changed();
}

// Records the choice and shows the feedback without moving on; nextQuestion() does that. Answers
// are appended, so exactly one call per question keeps answer i in line with question i for the
// scoring in _finishTest().
void GrammarController::submitAnswer(qint64 optionIndex)
{
    selectedAnswerIndex.set(optionIndex);
    userAnswers.append(optionIndex);
    const int at = currentQuestionIndex.value();
    const QList<GrammarQuestion> &questions = testQuestions.value();
    // The position is checked before the question is read, so an index outside the list counts as
    // a wrong answer.
    isLastAnswerCorrect.set(at >= 0 && at < questions.size() && optionIndex == questions[at].correctIndex());
    showAnswerFeedback.set(true);
    Q_EMIT changed();
}

void GrammarController::nextQuestion()
{
    // Feedback is cleared before the step, so the next question does not open with the previous
    // result.
    showAnswerFeedback.set(false);
    selectedAnswerIndex.set(-1);
    isLastAnswerCorrect.set(false);
    // On the last question the index stays where it is and the test is scored instead.
    if (currentQuestionIndex.value() < testQuestions.size() - 1)
        currentQuestionIndex.set(currentQuestionIndex.value() + 1);
    else
        _finishTest();
    Q_EMIT changed();
}

// Ends the run and scores it. Questions and answers are kept, so they can still be read until a
// reset or a new start.
void GrammarController::_finishTest()
{
    isTestMode.set(false);
    const QList<qint64> &answers = userAnswers.value();
    const QList<GrammarQuestion> &questions = testQuestions.value();
    int right = 0;
    for (int i = 0; i < answers.size() && i < questions.size(); ++i)
        right += answers[i] == questions[i].correctIndex() ? 1 : 0;
    // The share is taken of the answers given, not of the test's length: 30 right out of 40
    // answers gives 0.75, and no answers give 0.
    const double score = answers.isEmpty() ? 0.0 : double(right) / double(answers.size());
    // The score goes to the topic named by the first question, and updateTopicProgress() also
    // saves it and emits changed().
    if (!questions.isEmpty())
        updateTopicProgress(questions.first().topicId(), score);
    // The cast drops the fraction, so a score of 0.667 is logged as 66%.
    LogUtils::printLog(kGrammarControllerTag,
        QStringLiteral("测试完成，得分: %1%").arg(static_cast<qint64>(score * 100)), {}, LogLevel::info);
}

// Clears the whole run at once but announces it later. When startTest() calls this, the queued
// signal arrives after the new test is in place, so listeners do not see the empty state in
// between.
void GrammarController::resetTest()
{
    isTestMode.set(false);
    currentQuestionIndex.set(0);
    userAnswers.clear();
    testQuestions.clear();
    currentTestTopicId.set(QString());
    showAnswerFeedback.set(false);
    selectedAnswerIndex.set(-1);
    isLastAnswerCorrect.set(false);
    // Bound to the controller: the timer dies with it, and a closed controller stays silent.
    fw::microtask(this, [this] {
        // Checked when the task runs, as the controller may have been closed after it was queued.
        if (closed())
            return;
        try {
            Q_EMIT changed();
        } catch (...) {
        }
    });
}

// Takes the mixed question list as it comes: unlike startTest() it does not go through the chain
// and is neither topped up nor cut to the test length.
void GrammarController::startComprehensiveTest()
{
    isTestMode.set(true);
    currentQuestionIndex.set(0);
    userAnswers.clear();
    testQuestions.set(GrammarTestBank::getComprehensiveTests());
    Q_EMIT changed();
}

// Test results come first: the topic with the lowest average is suggested even if it is marked as
// completed. Without any history it is the first unfinished topic in catalogue order, and nothing
// when all are done.
std::optional<QString> GrammarController::getRecommendedNextTopic() const
{
    const GrammarWeaknessReport weak = GrammarAnalytics::analyzeWeaknesses();
    if (!weak.weakestTopics.isEmpty())
        return weak.weakestTopics.first();
    for (const GrammarTopic &t : topics.value()) {
        if (!t.isCompleted)
            return t.id;
    }
    return std::nullopt;
}
