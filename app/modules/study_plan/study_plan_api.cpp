/*
 * Fetches a wordbook's words for today and the user's list of wordbooks through VocabularyApi, and
 * turns the answers into the plain records the pages use. For words, a sink converts each one
 * while the answer is being read, and readWordsPage then joins the collected list with the
 * envelope's count and decides whether the page failed. For wordbooks, fetchUserWordbooks does the
 * work and getUserWordbooks passes on its list alone. Standard exceptions in either request are
 * logged and turned into an empty result.
 */
#include "modules/study_plan/study_plan_api.h"

#include "base/api/vocabulary_api.h"
#include "utils/log_utils.h"
#include "utils/network_utils.h"

namespace {

// Each kind of line has its own throttle key, so a request and its answer are both kept.
void studyPlanLog(const QString &message, const QString &kind)
{
    LogUtils::printLog(QStringLiteral("StudyPlanApi"), message, kind);
}

/// `words`: the answer's words, made into the page's records as they were read.
TodayWordsPage readWordsPage(HttpResponse<ApiResponse<LearningWordsResponse>> response, QList<TodayWordDto> words)
{
    TodayWordsPage page;
    // Points into `response`, which this function owns by value, so it stays valid until the
    // return.
    const LearningWordsResponse *data = response.data && response.data->data ? &*response.data->data : nullptr;
    if (data) {
        page.words = std::move(words);
        page.total = int(data->totalCount);
    } else {
        // Without data the collected words are not taken over, so this gives 0.
        page.total = int(page.words.size());
    }
    // Only a value that is present can refuse: an envelope lacking both the success flag and the
    // code passes.
    const bool refused = response.data
        && ((response.data->success && !*response.data->success)
            || (response.data->code && *response.data->code != BaseModel::successCode));
    // Words outweigh the envelope: three words under a refusing code still make a usable page. An
    // empty list fails only with a bad status, no data or a refusal, so a plain empty answer stays
    // a success.
    page.failed = page.words.isEmpty() && (!response.isOk() || !data || refused);
    return page;
}

} // namespace

TodayWordDto TodayWordDto::fromLearningWord(const LearningWordData &word)
{
    TodayWordDto dto;
    dto.id = word.wordId();
    dto.word = word.word();
    dto.translation = word.translation();
    dto.pronunciation = word.pronunciation().value_or(QString());
    dto.exampleSentence = word.exampleSentence().value_or(QString());
    dto.exampleTranslation = word.exampleTranslation().value_or(QString());
    // These two stay optional, so a missing value remains distinct from an empty one, unlike the
    // texts above.
    dto.partOfSpeech = word.partOfSpeech();
    dto.distractors = word.distractors();
    return dto;
}

// The strings are taken by value, so the coroutine frame keeps its own copies while it is
// suspended.
QCoro::Task<TodayWordsPage> StudyPlanApi::getWords(
    QString bookId, bool isReview, QString learningMode, int page, int goal, bool randomMode)
{
    TodayWordsPage result;
    try {
        studyPlanLog(QStringLiteral("请求%1: bookId=%2, mode=%3, goal=%4, page=%5")
                         .arg(isReview ? QStringLiteral("复习词") : QStringLiteral("新学词"), bookId, learningMode)
                         .arg(goal)
                         .arg(page),
            QStringLiteral("getWords.request"));
        VocabularyApi api(m_http);
        // Each word becomes the page's record as it is read: the answer's words are never held
        // twice, once as learning words and once as the page's.
        auto words = std::make_shared<QList<TodayWordDto>>();
        LearningWordsResponse::WordSink sink;
        // Clearing first means that a list begun again replaces what was collected instead of
        // adding to it.
        sink.begin = [words](qsizetype count) {
            words->clear();
            words->reserve(count);
        };
        sink.take = [words](LearningWordData &&word) { words->append(TodayWordDto::fromLearningWord(word)); };
        QCoro::Task<HttpResponse<ApiResponse<LearningWordsResponse>>> request
            = api.getLearningWords(bookId, learningMode, goal, isReview, randomMode, std::move(sink));
        HttpResponse<ApiResponse<LearningWordsResponse>> response = co_await std::move(request);
        // The answer is freed beside the UI.
        auto reading = HttpUtils::readBesideUi<TodayWordsPage>(
            std::move(response), [words](HttpResponse<ApiResponse<LearningWordsResponse>> answer) {
                // Moving out empties the shared list, so this must run once, after the request has
                // been awaited.
                return readWordsPage(std::move(answer), std::move(*words));
            });
        result = co_await std::move(reading);
        studyPlanLog(QStringLiteral("服务返回: total=%1, 本次条数=%2").arg(result.total).arg(result.words.size()),
            QStringLiteral("getWords.answer"));
    } catch (const std::exception &e) {
        studyPlanLog(
            QStringLiteral("getWords error: ") + QString::fromUtf8(e.what()), QStringLiteral("getWords.error"));
        // Drops anything already assigned, leaving a failed page with no words and a total of 0.
        result = {};
        result.failed = true;
    }
    co_return result;
}

QCoro::Task<QList<WordbookBrief>> StudyPlanApi::getUserWordbooks()
{
    QCoro::Task<WordbooksAnswer> fetching = fetchUserWordbooks();
    WordbooksAnswer answer = co_await std::move(fetching);
    // The failure text is dropped here; callers that must tell "no books" from "no answer" need
    // fetchUserWordbooks.
    co_return std::move(answer.books);
}

QCoro::Task<StudyPlanApi::WordbooksAnswer> StudyPlanApi::fetchUserWordbooks()
{
    WordbooksAnswer answer;
    try {
        VocabularyApi api(m_http);
        QCoro::Task<HttpResponse<ApiResponse<QList<Wordbook>>>> request = api.getUserWordbooks();
        HttpResponse<ApiResponse<QList<Wordbook>>> response = co_await std::move(request);
        // The text is set only when there is no status code at all; an error status that did
        // arrive leaves it unset.
        if (!response.statusCode)
            answer.failure = NetworkUtils::getNetworkErrorMessage(response.statusMessage);
        if (response.data && response.data->data) {
            for (const Wordbook &book : *response.data->data) {
                // Keeps WordbookBrief's rule that an id is never empty; a missing title is
                // tolerated and becomes "".
                if (!book.wordbookId || book.wordbookId->isEmpty())
                    continue;
                answer.books.append({ *book.wordbookId, book.title.value_or(QString()), book.category });
            }
        }
    } catch (const std::exception &e) {
        studyPlanLog(QStringLiteral("getUserWordbooks error: ") + QString::fromUtf8(e.what()),
            QStringLiteral("getUserWordbooks.error"));
        // An exception midway gives no books rather than a partial list.
        answer.books.clear();
    }
    co_return answer;
}
