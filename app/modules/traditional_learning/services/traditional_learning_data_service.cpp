/*
 * Loads the words of a learning or review run from the server, turns them into multiple-choice
 * questions, collects the answers and uploads the results. loadLearningWords has to come first,
 * because question building, text lookups and the list of wrong words read learningWords. Answers
 * are kept twice: answeredWordIds and answerResults describe the current round for statistics,
 * while the ledger tracks what the server still has to be told. The ledger survives the resets
 * between rounds and is shared with running uploads, so it can outlive the service.
 */
#include "modules/traditional_learning/services/traditional_learning_data_service.h"

#include "base/api/vocabulary_api.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/global.h"
#include "global/services/tts_preload_manager.h"
#include "global/user_manager.h"
#include "modules/learning_run/learning_word_language.h"
#include "modules/learning_run/services/distractor_generator_service.h"
#include "modules/traditional_learning/utils/letter_replacement_helper.h"
#include "modules/vocabulary/controllers/vocabulary_controller.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"
#include "utils/toast_utils.h"
#include "widgets/effects/effect_random.h"

#include <QPointer>

namespace {

// The batch covers 12 words, but each may add its example sentence, so up to 24 items are queued.
// The second number is handed to the manager along with them.
constexpr int kTraditionalBatchPreload = 12;
constexpr int kTraditionalBatchHighPriority = 5;

void traditionalDataLog(const QString &message, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(QStringLiteral("TraditionalLearningDataService"), message, {}, level);
}

} // namespace

// A missing random source is replaced by a new one. The options builder, its distractor generator
// and the spelling variants all draw from m_random, which must be declared before m_optionsBuilder
// because members are initialised in declaration order.
TraditionalLearningDataService::TraditionalLearningDataService(
    HttpUtils *http, std::shared_ptr<EffectRandom> random, QObject *parent)
    : QObject(parent), m_http(http), m_random(random ? std::move(random) : std::make_shared<EffectRandom>()),
      m_optionsBuilder(std::make_shared<DistractorGeneratorService>(m_random), m_random),
      m_ledger(std::make_shared<UploadLedger>())
{
}

TraditionalLearningDataService::~TraditionalLearningDataService() = default;

bool TraditionalLearningDataService::hasCyrillic(const QString &text)
{
    return LearningWordLanguage::hasCyrillic(text);
}

QString TraditionalLearningDataService::languageOf(const QString &text)
{
    return LearningWordLanguage::languageOf(text);
}

// Settings are stored per user: the key is the user id followed by the name, so user "42" has
// "42randomModeEnabled". A missing store or an exception yields the default, so a caller cannot
// tell an unset switch from an unreadable one.
bool TraditionalLearningDataService::_userBool(const QString &name, bool defaultValue) const
{
    try {
        SpService *prefs = fw::Container::instance().tryFind<SpService>();
        if (!prefs)
            return defaultValue;
        return prefs->getBool(UserManager::instance().getUserid() + name, defaultValue);
    } catch (const std::exception &e) {
        traditionalDataLog(QStringLiteral("读取设置失败: ") + name + QStringLiteral(" ") + QString::fromUtf8(e.what()),
            LogLevel::warn);
        return defaultValue;
    }
}

bool TraditionalLearningDataService::isTraditionalLetterReplacementEnabled() const
{
    return _userBool(QStringLiteral("traditionalLetterReplacementEnabled"), false);
}
bool TraditionalLearningDataService::isSpellingStageEnabled() const
{
    return _userBool(QStringLiteral("isSpellingStageEnabled"), false);
}
// Unlike the other switches here, this one is on until the user turns it off.
bool TraditionalLearningDataService::isWrongWordsReviewEnabled() const
{
    return _userBool(QStringLiteral("wrongWordsReviewEnabled"), true);
}
bool TraditionalLearningDataService::isTraditionalQuestionAutoplayMuted() const
{
    return _userBool(QStringLiteral("traditionalMuteQuestionAutoplay"), false);
}
bool TraditionalLearningDataService::isSimultaneousAudioEnabled() const
{
    return _userBool(QStringLiteral("simultaneousAudioEnabled"), false);
}

// Returns true only when there are words to build questions from. On false, at most one of the
// three outcome flags is set; after a network failure or an exception none is, which separates an
// error from an empty result. A missing book id returns before the flags are cleared, so they keep
// their earlier values.
QCoro::Task<bool> TraditionalLearningDataService::loadLearningWords(std::optional<QString> bookId, int learningGoal)
{
    if (!bookId) {
        traditionalDataLog(QStringLiteral("词书ID为空，跳过加载学习单词"));
        co_return false;
    }
    isDailyGoalCompleted.set(false);
    isNoReviewContent.set(false);
    isNoLearningContent.set(false);
    QPointer<TraditionalLearningDataService> self(this);
    // Read once before the request, so the reply is judged by the mode it was asked for even if
    // the mode changes during the wait.
    const bool review = isReviewMode.value();
    try {
        const bool randomMode = _userBool(QStringLiteral("randomModeEnabled"), false);
        const qint64 started = fw::Clock::instance().nowMs();
        VocabularyApi api(m_http);
        QCoro::Task<HttpResponse<ApiResponse<LearningWordsResponse>>> request
            = api.getLearningWords(*bookId, learningMode, learningGoal, review, randomMode);
        const HttpResponse<ApiResponse<LearningWordsResponse>> response = co_await std::move(request);
        if (!self)
            co_return false;
        traditionalDataLog(QStringLiteral("获取学习单词耗时: ")
            + QString::number(fw::Clock::instance().nowMs() - started) + QStringLiteral("ms"));
        if (response.statusCode != 200) {
            ToastUtils::showError(QStringLiteral("网络请求失败，请检查网络连接"));
            co_return false;
        }
        // Both the body and its code may be absent. An empty optional equals none of the codes
        // below, so such a reply ends as "no learning content".
        const ApiResponse<LearningWordsResponse> *envelope = response.data ? &*response.data : nullptr;
        const std::optional<double> code = envelope ? envelope->code : std::nullopt;
        if (code == 2000.0) {
            if (envelope->data && !envelope->data->words.isEmpty()) {
                learningWords.set(envelope->data->words);
                // The first word is requested right away and the larger batch is put off to a
                // microtask, so the most urgent audio reaches the manager first. The list must be
                // set before either runs, since both read learningWords.
                _startEarlyAudioPreloading();
                fw::microtask(this, [this] { _startBatchPreloading(); });
                co_return true;
            }
            // A successful code with no words counts as no content, in review as well as in
            // learning.
            ToastUtils::showInfo(QStringLiteral("暂无学习内容，请稍后再试"));
            isNoLearningContent.set(true);
            co_return false;
        }
        // An empty message is treated like a missing one, so the fallback text further down is
        // used instead of a blank toast.
        const std::optional<QString> message
            = envelope && envelope->message && !envelope->message->isEmpty() ? envelope->message : std::nullopt;
        if (review) {
            // Must stand before the general 2302 case. In practice review the words from the
            // earlier round are still loaded, so the run continues with them although the server
            // has nothing due.
            if (code == 2302.0 && isPracticeReview.value() && !learningWords.isEmpty()) {
                traditionalDataLog(QStringLiteral("练习复习模式：API返回空，使用已有单词列表继续复习"));
                co_return true;
            }
            if (code == 2302.0) {
                ToastUtils::showInfo(QStringLiteral("暂无到期的复习单词，稍后再来试试～"));
                isNoReviewContent.set(true);
                co_return false;
            }
            isNoLearningContent.set(true);
            co_return false;
        }
        // Reached only outside review. Both codes are treated as the day's goal being met, and the
        // server's own message is preferred when it has one.
        if (code == 6202.0 || code == 400.0) {
            ToastUtils::showInfo(message.value_or(QStringLiteral("此词书今日学习已完成")));
            isDailyGoalCompleted.set(true);
            co_return false;
        }
        isNoLearningContent.set(true);
        co_return false;
    } catch (const std::exception &e) {
        LogUtils::printErrorStack(QStringLiteral("加载学习单词失败: ") + QString::fromUtf8(e.what()), QString(),
            QStringLiteral("TraditionalLearningDataService"));
    }
    // Reached only after an exception, since every path inside the try returns. No member is
    // touched from here on, so the service need not exist any more.
    ToastUtils::showError(QStringLiteral("加载学习单词失败，请稍后重试"));
    co_return false;
}

// Queues the first word and, if there is one, its example sentence with critical priority. Example
// sentences are always requested as "ru"; the word's language comes from its text.
void TraditionalLearningDataService::_startEarlyAudioPreloading() const
{
    auto *manager = fw::Container::instance().tryFind<TtsPreloadManager>();
    if (!manager || learningWords.isEmpty())
        return;
    const LearningWordData &first = learningWords.value().first();
    fw::fireAndForget(manager->preload(first.word(), languageOf(first.word()), TtsPreloadPriority::critical),
        QStringLiteral("TraditionalLearningDataService._preloadFirstWordAudio"));
    if (first.exampleSentence() && !first.exampleSentence()->isEmpty())
        fw::fireAndForget(
            manager->preload(*first.exampleSentence(), QStringLiteral("ru"), TtsPreloadPriority::critical),
            QStringLiteral("TraditionalLearningDataService._preloadFirstWordAudio"));
}

// Places each word directly before its own example, so the queue follows the order in which
// questions will appear. Words without an example add one item instead of two.
void TraditionalLearningDataService::_startBatchPreloading() const
{
    auto *manager = fw::Container::instance().tryFind<TtsPreloadManager>();
    if (!manager)
        return;
    QList<QMap<QString, QString>> items;
    const QList<LearningWordData> &words = learningWords.value();
    for (qsizetype i = 0; i < qMin<qsizetype>(words.size(), kTraditionalBatchPreload); ++i) {
        const LearningWordData &w = words.at(i);
        items.append({ { QStringLiteral("text"), w.word() }, { QStringLiteral("language"), languageOf(w.word()) } });
        if (w.exampleSentence() && !w.exampleSentence()->isEmpty())
            items.append({ { QStringLiteral("text"), *w.exampleSentence() },
                { QStringLiteral("language"), QStringLiteral("ru") } });
    }
    fw::fireAndForget(manager->preloadLearningWords(items, kTraditionalBatchHighPriority),
        QStringLiteral("TraditionalLearningDataService._startBatchPreloading"));
}

QList<LearningQuestion> TraditionalLearningDataService::convertWordsToQuestions() const
{
    return _convert(learningWords.value());
}

QList<LearningQuestion> TraditionalLearningDataService::convertWrongWordsToQuestions(
    const QList<LearningWordData> &words) const
{
    return _convert(words);
}

// Builds one question per word, in the given order. The input may be just the wrongly answered
// words, yet the fallback candidates come from the whole loaded list: with 20 words loaded and 2
// wrong, the options can still draw on all 20. The candidates are gathered once, outside the loop.
QList<LearningQuestion> TraditionalLearningDataService::_convert(const QList<LearningWordData> &words) const
{
    const bool spelling = isTraditionalLetterReplacementEnabled();
    const LearningOptionsBuilderService::FallbackCandidates candidates
        = LearningOptionsBuilderService::FallbackCandidates::from(learningWords.value());
    QList<LearningQuestion> questions;
    questions.reserve(words.size());
    for (const LearningWordData &word : words) {
        LearningQuestion q;
        q.wordId = word.wordId();
        const bool cyrillic = hasCyrillic(word.word());
        // A spelling question needs both the switch and a Cyrillic word. It shows the translation
        // and offers spellings; any other word takes the ordinary translation question below, even
        // with the switch on.
        if (spelling && cyrillic) {
            q.title = QStringLiteral("选择正确的俄语拼写");
            q.prompt = word.translation();
            q.language = QStringLiteral("zh");
            q.answerWord = word.word();
            for (const QString &text :
                LetterReplacementHelper::generateOptionsWithVariants(word.word(), m_random.get())) {
                // The right option is recognised by its text being equal to the word, and it alone
                // carries the translation.
                const bool correct = text == word.word();
                q.options.append(LearningOption{
                    text, correct, correct ? std::optional<QString>(word.translation()) : std::nullopt, std::nullopt });
            }
        } else {
            q.prompt = word.word();
            q.options = m_optionsBuilder.buildOptionsForWord(candidates, word);
            q.language = cyrillic ? QStringLiteral("ru") : QStringLiteral("zh");
            q.title = cyrillic ? QStringLiteral("选择正确的中文翻译") : QStringLiteral("选择正确的俄语单词");
        }
        questions.append(std::move(q));
    }
    return questions;
}

// Valid indexes run from 0 to size - 1; anything else, such as -1 or any index before words are
// loaded, gives an empty optional.
std::optional<LearningWordData> TraditionalLearningDataService::getCurrentWordData(int index) const
{
    if (index < 0 || index >= learningWords.size())
        return std::nullopt;
    return learningWords.value().at(index);
}

// An index out of range gives an empty string, not an error.
QString TraditionalLearningDataService::getCurrentWordId(int index) const
{
    const std::optional<LearningWordData> word = getCurrentWordData(index);
    return word ? word->wordId() : QString();
}

// Stores one result per word, however often it is answered. In review a mistake sticks: wrong then
// right stays wrong. In learning the last answer counts: wrong then right becomes right.
void TraditionalLearningDataService::recordAnswerResult(const QString &wordId, bool isCorrect)
{
    const bool review = isReviewMode.value();
    const auto rule = [review, isCorrect](bool stored) { return review ? (stored && isCorrect) : isCorrect; };
    // answeredWordIds and answerResults are parallel lists, so the position found in one addresses
    // the other. Both must grow together, or results would be credited to the wrong words.
    const qsizetype at = answeredWordIds.value().indexOf(wordId);
    if (at < 0) {
        answeredWordIds.append(wordId);
        answerResults.append(isCorrect);
    } else {
        answerResults.update([&](QList<bool> &list) { list[at] = rule(list.at(at)); });
    }
    // Practice answers count towards the round's lists but never reach the ledger, so practising
    // does not alter what is uploaded.
    if (isPracticeReview.value())
        return;
    UploadLedger &ledger = *m_ledger;
    // The ledger applies the rule to its own stored result, because the round's lists may have
    // been emptied since. order keeps the sequence of first answers for the upload.
    const auto known = ledger.results.constFind(wordId);
    if (known == ledger.results.constEnd()) {
        ledger.order.append(wordId);
        ledger.results.insert(wordId, isCorrect);
    } else {
        ledger.results.insert(wordId, rule(*known));
    }
}

// A word is due when its current result is neither confirmed nor on its way. If true was confirmed
// and the word is then answered wrongly in learning, the result becomes false and the word is due
// again.
int TraditionalLearningDataService::pendingUploadCount() const
{
    int due = 0;
    for (const QString &id : m_ledger->order) {
        const bool result = m_ledger->results.value(id);
        const auto confirmed = m_ledger->confirmed.constFind(id);
        const auto flying = m_ledger->inFlight.constFind(id);
        if ((confirmed == m_ledger->confirmed.constEnd() || *confirmed != result)
            && (flying == m_ledger->inFlight.constEnd() || *flying != result))
            ++due;
    }
    return due;
}

// Sends only what pendingUploadCount would count. Returning true means that nothing was left to
// send or that the upload succeeded; with no book id it is also true, although nothing is sent.
QCoro::Task<bool> TraditionalLearningDataService::saveLearningRecords(
    std::optional<QString> bookId, std::optional<QString> customSuccessMessage)
{
    if (!bookId) {
        traditionalDataLog(QStringLiteral("词书ID为空，跳过保存学习记录"));
        co_return true;
    }
    QStringList ids;
    QList<bool> results;
    for (const QString &id : m_ledger->order) {
        const bool result = m_ledger->results.value(id);
        const auto confirmed = m_ledger->confirmed.constFind(id);
        const auto flying = m_ledger->inFlight.constFind(id);
        if (confirmed != m_ledger->confirmed.constEnd() && *confirmed == result)
            continue;
        // Skips a result that an earlier, unfinished upload already carries. If the word has a
        // different result by now, it is sent again.
        if (flying != m_ledger->inFlight.constEnd() && *flying == result)
            continue;
        ids.append(id);
        results.append(result);
    }
    if (ids.isEmpty()) {
        traditionalDataLog(isPracticeReview.value() ? QStringLiteral("练习复习模式：跳过保存学习记录")
                                                    : QStringLiteral("没有待保存的学习记录，跳过保存"));
        co_return true;
    }
    const QString message = customSuccessMessage.value_or(QStringLiteral("学习进度已保存"));
    QCoro::Task<bool> upload = _upload(m_ledger, m_http, *bookId, isReviewMode.value(), ids, results, message);
    co_return co_await std::move(upload);
}

// Works on the ledger through its own shared_ptr, so the bookkeeping can be finished even if the
// service is destroyed while the request runs.
QCoro::Task<bool> TraditionalLearningDataService::_upload(std::shared_ptr<UploadLedger> ledger, HttpUtils *http,
    QString bookId, bool review, QStringList ids, QList<bool> results, QString successMessage)
{
    // QCoro tasks start running when called, so these marks are in place before the first wait,
    // and a second save in the meantime does not send the same results twice.
    for (qsizetype i = 0; i < ids.size(); ++i)
        ledger->inFlight.insert(ids.at(i), results.at(i));
    bool saved = false;
    try {
        traditionalDataLog(QStringLiteral("上传学习记录: ") + QString::number(ids.size()) + QStringLiteral(" 个单词"));
        VocabularyApi api(http);
        QCoro::Task<HttpResponse<ApiResponse<bool>>> request
            = api.updateLearningRecords(results, learningMode, review, ids, bookId);
        const HttpResponse<ApiResponse<bool>> response = co_await std::move(request);
        // Only an explicit true in the reply counts as saved; a missing body or missing data
        // counts as a failure.
        saved = response.data && response.data->data.value_or(false);
    } catch (const std::exception &e) {
        traditionalDataLog(QStringLiteral("保存学习记录异常: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const auto flying = ledger->inFlight.constFind(ids.at(i));
        // The mark is removed only if it still holds the value this call sent. If this call sent
        // true and a later one marked false for the same word, the later mark stays until that
        // upload ends.
        if (flying != ledger->inFlight.constEnd() && *flying == results.at(i))
            ledger->inFlight.remove(ids.at(i));
        if (saved)
            ledger->confirmed.insert(ids.at(i), results.at(i));
    }
    // The words are now neither confirmed nor in flight, so the next saveLearningRecords picks
    // them up again.
    if (!saved) {
        ToastUtils::showWarning(QStringLiteral("学习进度保存失败，但不影响学习"));
        co_return false;
    }
    ToastUtils::showSuccess(successMessage);
    // The refresh handles its own exceptions, so a failed refresh does not turn a completed save
    // into a failure.
    QCoro::Task<> refresh = _refreshVocabularyData(bookId);
    co_await std::move(refresh);
    co_return true;
}

// Updates just the one book if a vocabulary controller is registered. Otherwise it raises the
// shared learning-completed flag, if that exists, for whoever observes it.
QCoro::Task<> TraditionalLearningDataService::_refreshVocabularyData(QString bookId)
{
    try {
        fw::Container &container = fw::Container::instance();
        if (VocabularyController *vocabulary = container.tryFind<VocabularyController>()) {
            if (bookId.isEmpty()) {
                traditionalDataLog(QStringLiteral("无词书ID，跳过刷新"));
                co_return;
            }
            QCoro::Task<> update = vocabulary->updateSingleBookProgress(bookId);
            co_await std::move(update);
            co_return;
        }
        if (auto *flag = container.tryFind<fw::Observable<bool>>(Global::learningCompletedTag))
            flag->set(true);
    } catch (const std::exception &e) {
        traditionalDataLog(QStringLiteral("刷新数据失败: ") + QString::fromUtf8(e.what()), LogLevel::error);
    }
}

// Follows the order in which words were first answered and returns each at most once, since a word
// has a single entry. Which words count as wrong depends on the rule in recordAnswerResult: a
// mistake corrected later still appears in review but not in learning.
QList<LearningWordData> TraditionalLearningDataService::getWrongAnsweredWords() const
{
    QList<LearningWordData> out;
    const QList<QString> &ids = answeredWordIds.value();
    const QList<bool> &results = answerResults.value();
    for (qsizetype i = 0; i < ids.size() && i < results.size(); ++i) {
        if (results.at(i))
            continue;
        bool found = false;
        for (const LearningWordData &w : learningWords.value()) {
            if (w.wordId() == ids.at(i)) {
                out.append(w);
                found = true;
                break;
            }
        }
        // An answered id that is no longer among the loaded words is logged and left out, so the
        // result can be shorter than the number of wrong answers.
        if (!found)
            traditionalDataLog(QStringLiteral("错题单词未找到: ") + ids.at(i), LogLevel::warn);
    }
    return out;
}

// Once a snapshot is stored it is returned unchanged, so practice rounds do not alter the first
// round's figures, and totalQuestions is then ignored. With 10 questions, 8 answered and 6
// correct, accuracy is 0.75 and progress 0.8; zero counts give 0.0 instead of a division by zero.
QVariantMap TraditionalLearningDataService::getLearningStatistics(int totalQuestions) const
{
    if (firstLearningStatistics.value())
        return *firstLearningStatistics.value();
    const int answered = int(answeredWordIds.size());
    const int correct = int(answerResults.value().count(true));
    const int results = int(answerResults.size());
    return { { QStringLiteral("totalAnswered"), answered }, { QStringLiteral("correctCount"), correct },
        { QStringLiteral("accuracy"), results > 0 ? double(correct) / results : 0.0 },
        { QStringLiteral("progress"), totalQuestions > 0 && answered > 0 ? double(answered) / totalQuestions : 0.0 } };
}

void TraditionalLearningDataService::saveFirstLearningStatistics(int totalQuestions)
{
    // The old snapshot has to go first, or getLearningStatistics would hand it straight back. Call
    // this before resetForPracticeReview, which empties the lists the figures are computed from.
    firstLearningStatistics.set(std::nullopt);
    firstLearningStatistics.set(getLearningStatistics(totalQuestions));
}

// Keeps the words, the statistics snapshot and the ledger: practice reuses the first, and unsent
// results from the real round can still be uploaded.
void TraditionalLearningDataService::resetForPracticeReview()
{
    answeredWordIds.clear();
    answerResults.clear();
    isPracticeReview.set(true);
}

// The ledger is left alone here too, so answers not yet uploaded remain due after the words are
// gone.
void TraditionalLearningDataService::clearAllData()
{
    answeredWordIds.clear();
    answerResults.clear();
    learningWords.clear();
    firstLearningStatistics.set(std::nullopt);
}

// Matches the whole text exactly and returns the first hit. The pointer leads into learningWords,
// so it must be used before that list changes and not be stored.
const LearningWordData *TraditionalLearningDataService::_findByText(const QString &word) const
{
    for (const LearningWordData &w : learningWords.value())
        if (w.word() == word)
            return &w;
    return nullptr;
}

std::optional<QString> TraditionalLearningDataService::getPronunciationFromAPI(const QString &word) const
{
    const LearningWordData *w = _findByText(word);
    return w ? std::optional<QString>(w->pronunciation()) : std::nullopt;
}
// An empty optional can mean either that the word is not loaded or that it has no example
// sentence.
std::optional<QString> TraditionalLearningDataService::getExampleSentenceFromAPI(const QString &word) const
{
    const LearningWordData *w = _findByText(word);
    return w ? std::optional<QString>(w->exampleSentence()) : std::nullopt;
}
std::optional<QString> TraditionalLearningDataService::getExampleTranslationFromAPI(const QString &word) const
{
    const LearningWordData *w = _findByText(word);
    return w ? std::optional<QString>(w->exampleTranslation()) : std::nullopt;
}
std::optional<QString> TraditionalLearningDataService::getPartOfSpeechFromAPI(const QString &word) const
{
    const LearningWordData *w = _findByText(word);
    return w ? std::optional<QString>(w->partOfSpeech()) : std::nullopt;
}

// Takes the first field that is present: description, then explanation, then a sentence built from
// the part of speech. With "名词" and "书" that gives 这是一个名词，表示"书"。 A present but empty description
// is returned as it is.
QString TraditionalLearningDataService::getExplanationFromAPI(const QString &word) const
{
    const LearningWordData *w = _findByText(word);
    if (!w)
        return QStringLiteral("暂无详细解释");
    if (w->description())
        return *w->description();
    if (w->explanation())
        return *w->explanation();
    if (w->partOfSpeech())
        return QStringLiteral("这是一个") + *w->partOfSpeech() + QStringLiteral("，表示\"") + w->translation()
            + QStringLiteral("\"。");
    return QStringLiteral("暂无详细解释");
}
