/*
 * Turns a learner's words into dictation questions and scores the replies. Words come page by page
 * from the injected fetchWords, are shuffled, and become questions holding either the word or a
 * sentence; createSession wraps these in a session. For a reply, recordAnswer takes its status
 * from checkAnswer, and updateSessionProgress returns a new session with that answer appended, so
 * the caller has to keep the returned value. A failed request ends in a log line and an empty
 * result instead of an exception, and random choices go through the one generator in m_deps.
 */
#include "modules/listening_training/services/listening_training_service.h"

#include "base/api/vocabulary_api.h"
#include "framework/clock.h"
#include "global/services/learning_goal_service.h"
#include "utils/log_utils.h"
#include "widgets/effects/effect_random.h"

#include <QRegularExpression>
#include <QSet>

ListeningTrainingService::ListeningTrainingService(ListeningTrainingDependencies dependencies)
    : m_deps(std::move(dependencies))
{
    // The generator and the goal source are filled in here, so later code calls both without a
    // check. fetchWords gets no default and is tested before use.
    if (!m_deps.random)
        m_deps.random = std::make_shared<EffectRandom>();
    if (!m_deps.dailyGoal)
        m_deps.dailyGoal = &LearningGoalService::getDailyGoal;
}

ListeningTrainingService::~ListeningTrainingService() = default;

QCoro::Task<QList<UserWordbook>> ListeningTrainingService::getUserWordbooks()
{
    QCoro::Task<std::optional<QList<UserWordbook>>> fetching = fetchUserWordbooks();
    const std::optional<QList<UserWordbook>> books = co_await std::move(fetching);
    // A failed fetch and a learner without wordbooks look the same from here on; callers that must
    // tell them apart use fetchUserWordbooks.
    co_return books.value_or(QList<UserWordbook>());
}

QCoro::Task<std::optional<QList<UserWordbook>>> ListeningTrainingService::fetchUserWordbooks()
{
    QList<UserWordbook> out;
    // Set once a usable list arrived, even one with no books in it. It separates "no wordbooks"
    // (an empty list) from a refused or dataless answer (nullopt).
    bool answered = false;
    std::exception_ptr error;
    try {
        VocabularyApi api(m_deps.http);
        QCoro::Task<HttpResponse<ApiResponse<QList<Wordbook>>>> call = api.getUserWordbooks();
        const HttpResponse<ApiResponse<QList<Wordbook>>> response = co_await std::move(call);
        const std::optional<ApiResponse<QList<Wordbook>>> &envelope = response.data;
        LogUtils::printLog(tag,
            QStringLiteral("获取用户词书: status=%1 code=%2 message=%3")
                .arg(response.statusCode.value_or(-1))
                .arg(envelope && envelope->code ? QString::number(*envelope->code) : QStringLiteral("null"),
                    envelope ? envelope->message.value_or(QStringLiteral("null")) : QStringLiteral("null")));
        if (response.isOk() && envelope && envelope->data) {
            answered = true;
            for (const Wordbook &book : *envelope->data) {
                // A book without an id is dropped, as questions and sessions refer to a wordbook
                // by its id. The other fields get a fallback instead.
                if (!book.wordbookId || book.wordbookId->isEmpty())
                    continue;
                UserWordbook w;
                w.id = *book.wordbookId;
                w.title = book.title.value_or(QStringLiteral("未知词书"));
                w.description = book.description.value_or(QString());
                w.wordCount = qint64(book.wordCount.value_or(0));
                w.category = book.category.value_or(QStringLiteral("其它"));
                out << w;
            }
        } else {
            LogUtils::printLog(tag,
                QStringLiteral("获取词书失败: ")
                    + (envelope ? envelope->message.value_or(QStringLiteral("null")) : QStringLiteral("null")));
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        LogUtils::printLog(tag, QStringLiteral("获取用户词书失败: ") + envelopelog::errorText(error));
        co_return std::nullopt;
    }
    if (!answered)
        co_return std::nullopt;
    co_return out;
}

QCoro::Task<QList<ListeningQuestion>> ListeningTrainingService::generateQuestionsFromLearningWords(
    QString wordbookId, ListeningQuestionType type, bool review)
{
    QList<ListeningQuestion> questions;
    std::exception_ptr error;
    try {
        // The page size is the daily goal when that is at least 1. A goal of 0, a negative one or
        // a goal source that throws leaves the fallback of 20, so a page of zero words is not
        // requested.
        int pageSize = fallbackPageSize;
        try {
            const int goal = m_deps.dailyGoal();
            if (goal >= 1)
                pageSize = goal;
        } catch (...) {
        }
        QList<ListeningSourceWord> collected;
        QSet<QString> seen;
        if (m_deps.fetchWords) {
            for (int pageNo = 1;; ++pageNo) {
                QCoro::Task<ListeningWordsPage> call
                    = m_deps.fetchWords(wordbookId, review, QStringLiteral("traditional"), pageNo, pageSize);
                const ListeningWordsPage page = co_await std::move(call);
                // The server's total is not trusted: a page that brings too few words not seen
                // before (a server repeating its batch with a word or two changed) ends the paging,
                // keeping only its new words.
                QList<ListeningSourceWord> fresh;
                for (const ListeningSourceWord &w : page.words) {
                    // Words without an id are recognised by their text. The "word:" prefix keeps
                    // such a key from matching another word's id.
                    const QString key = w.id.isEmpty() ? QStringLiteral("word:") + w.word : w.id;
                    if (!seen.contains(key)) {
                        seen.insert(key);
                        fresh.append(w);
                    }
                }
                // With 20 words on a page, 5 new ones continue the paging (5 * 4 = 20, not below
                // 20) and 4 end it (16 < 20). The isEmpty test is needed for an empty page, where
                // 0 < 0 is false and the loop would otherwise go on.
                if (fresh.isEmpty() || fresh.size() * minNewWordsShare < page.words.size()) {
                    collected.append(fresh);
                    break;
                }
                collected.append(page.words);
                LogUtils::printLog(tag, QStringLiteral("已加载 %1/%2 个单词").arg(collected.size()).arg(page.total));
                if (collected.size() >= page.total)
                    break;
                // The server's total may be anything: no more pages than one run can use.
                if (collected.size() >= maxWordsPerRun) {
                    LogUtils::printLog(tag, QStringLiteral("单词已达本次训练上限 %1 个，停止加载").arg(maxWordsPerRun),
                        QStringLiteral("paging"), LogLevel::warn);
                    break;
                }
            }
        }
        // The last page can overshoot the limit: pages of 30 reach 510 words after 17 requests,
        // and 10 are cut. This happens before the shuffle, so the words kept are the first ones
        // the server listed.
        if (collected.size() > maxWordsPerRun)
            collected.resize(maxWordsPerRun);
        if (collected.isEmpty()) {
            LogUtils::printLog(tag, QStringLiteral("没有可用的学习单词"));
            co_return questions;
        }
        // Fisher–Yates over the injected generator, so a seeded run repeats.
        for (qsizetype i = collected.size() - 1; i > 0; --i)
            collected.swapItemsAt(i, m_deps.random->nextInt(int(i + 1)));
        for (qsizetype i = 0; i < collected.size(); ++i) {
            const ListeningSourceWord &w = collected[i];
            ListeningQuestion q;
            // The index keeps ids distinct within a run even when words share an id, have none, or
            // are handled in the same millisecond.
            q.id = QStringLiteral("%1_%2_%3_%4").arg(wordbookId, w.id).arg(fw::Clock::instance().nowMs()).arg(i);
            q.type = type;
            if (type == ListeningQuestionType::word) {
                q.text = w.word;
                q.translation = w.translation;
            } else {
                // Draws from the same generator as the shuffle when a template is needed, so the
                // order of these calls is part of what a seeded run repeats. An empty result means
                // the word has neither an example nor a text, and it gives no question.
                q.text = _extractSentenceFromWord(w);
                if (q.text.isEmpty())
                    continue;
                // Without a translated example the learner still sees the translation of the word
                // itself.
                q.translation = w.exampleTranslation.isEmpty() ? w.translation : w.exampleTranslation;
            }
            questions << q;
        }
        LogUtils::printLog(tag, QStringLiteral("生成题目完成: %1 个").arg(questions.size()));
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        LogUtils::printLog(tag, QStringLiteral("从学习单词生成听力训练题目失败: ") + envelopelog::errorText(error));
        // Questions built before the exception are dropped too, so the caller gets a complete set
        // or an empty list.
        questions.clear();
    }
    co_return questions;
}

QString ListeningTrainingService::_extractSentenceFromWord(const ListeningSourceWord &word)
{
    if (!word.exampleSentence.isEmpty())
        return word.exampleSentence;
    if (word.word.isEmpty())
        return QString();
    return _constructSimpleSentence(word.word);
}

QString ListeningTrainingService::_constructSimpleSentence(const QString &word)
{
    // The draw gives 0 to 4, and 4 falls to the default branch, the one template that is a
    // question.
    switch (m_deps.random->nextInt(5)) {
    case 0:
        return QStringLiteral(u"Это ") + word + QStringLiteral(".");
    case 1:
        return QStringLiteral(u"Я вижу ") + word + QStringLiteral(".");
    case 2:
        return QStringLiteral(u"Мне нравится ") + word + QStringLiteral(".");
    case 3:
        return QStringLiteral(u"У меня есть ") + word + QStringLiteral(".");
    default:
        return QStringLiteral(u"Где ") + word + QStringLiteral("?");
    }
}

ListeningTrainingSession ListeningTrainingService::createSession(const QString &wordbookId,
    const QString &wordbookTitle, ListeningQuestionType type, QList<ListeningQuestion> questions)
{
    ListeningTrainingSession s;
    const fw::Clock &clock = fw::Clock::instance();
    s.sessionId = QStringLiteral("session_%1_%2").arg(clock.nowMs()).arg(m_deps.random->nextInt(10000));
    s.wordbookId = wordbookId;
    s.wordbookTitle = wordbookTitle;
    s.questionType = type;
    // The list is shared and const, so copies of the session made while answering point to the
    // same questions instead of duplicating them.
    s.questions = std::make_shared<const QList<ListeningQuestion>>(std::move(questions));
    s.startTime = clock.now();
    return s;
}

ListeningAnswer ListeningTrainingService::recordAnswer(const QString &questionId, const QString &userAnswer,
    const QString &correctAnswer, qint64 answerTime, int playCount) const
{
    ListeningAnswer a;
    a.questionId = questionId;
    a.userAnswer = userAnswer;
    a.correctAnswer = correctAnswer;
    a.status = checkAnswer(userAnswer, correctAnswer);
    a.answerTime = answerTime;
    a.playCount = playCount;
    return a;
}

ListeningTrainingSession ListeningTrainingService::updateSessionProgress(
    const ListeningTrainingSession &session, const ListeningAnswer &answer) const
{
    QList<ListeningAnswer> answers = session.answers;
    answers.append(answer);
    // The index after this answer equals the number of questions done. In a run of 10, answering
    // at index 9 gives 10, which sets the end time; before that the end stays unset.
    const int counter = session.currentIndex + 1;
    std::optional<QDateTime> end;
    if (counter >= session.questionCount())
        end = fw::Clock::instance().now();
    return session.copyWith(std::move(answers), counter, end);
}

QString ListeningTrainingService::_normalizeAnswer(const QString &text)
{
    static const QRegularExpression punctuation(QStringLiteral(u"[.,!?;:\"()\\[\\]{}<>«»—–\\-]"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString s = text.toLower().trimmed();
    // Punctuation is removed without leaving a blank, so "кое-что" becomes "коечто", while "да —
    // нет" first keeps two blanks and then has them collapsed to one. The final trim is needed
    // because removing a leading or trailing mark can expose a blank: "- да" becomes " да".
    s.remove(punctuation);
    s.replace(blanks, QStringLiteral(" "));
    return s.trimmed();
}

double ListeningTrainingService::_calculateSimilarity(const QString &a, const QString &b)
{
    // The empty cases come first, as two empty strings would divide by zero below.
    if (a.isEmpty() && b.isEmpty())
        return 1.0;
    if (a.isEmpty() || b.isEmpty())
        return 0.0;
    const qsizetype longer = std::max(a.size(), b.size());
    // The share of the longer text that needs no edit, from 0 to 1. One wrong letter in 5 gives (5
    // - 1) / 5 = 0.8.
    return double(longer - levenshteinDistance(a, b)) / double(longer);
}

ListeningAnswerStatus ListeningTrainingService::checkAnswer(
    const QString &userAnswer, const QString &correctAnswer) const
{
    const QString user = _normalizeAnswer(userAnswer);
    const QString correct = _normalizeAnswer(correctAnswer);
    LogUtils::printLog(
        tag, QStringLiteral("检查答案: 用户=\"%1\"(%2) 正确=\"%3\"(%4)").arg(userAnswer, user, correctAnswer, correct));
    if (user == correct)
        return ListeningAnswerStatus::correct;
    // Reached when the normalised texts differ. One wrong letter in 10 scores 0.9 and still
    // passes, one in 9 scores about 0.89 and fails, so short words have to match exactly.
    const double similarity = _calculateSimilarity(user, correct);
    LogUtils::printLog(tag, QStringLiteral("相似度: %1%").arg(QString::number(similarity * 100, 'f', 1)));
    return similarity >= correctThreshold ? ListeningAnswerStatus::correct : ListeningAnswerStatus::incorrect;
}
