#include "modules/listening_training/services/listening_words_source.h"

#include "base/api/vocabulary_api.h"
#include "utils/log_utils.h"

QCoro::Task<ListeningWordsPage> fetchListeningWords(
    QString wordbookId, bool review, QString learningMode, int page, int pageSize)
{
    ListeningWordsPage out;
    std::exception_ptr error;
    try {
        LogUtils::printLog(ListeningTrainingService::tag,
            QStringLiteral("请求%1: bookId=%2, mode=%3, goal=%4, page=%5")
                .arg(review ? QStringLiteral("复习词") : QStringLiteral("新学词"), wordbookId, learningMode)
                .arg(pageSize)
                .arg(page));
        VocabularyApi api;
        QCoro::Task<HttpResponse<ApiResponse<LearningWordsResponse>>> call
            = api.getLearningWords(wordbookId, learningMode, pageSize, review);
        const HttpResponse<ApiResponse<LearningWordsResponse>> response = co_await std::move(call);
        if (response.data && response.data->data) {
            const LearningWordsResponse &data = *response.data->data;
            for (const LearningWordData &w : data.words)
                out.words << ListeningSourceWord{ w.wordId, w.word, w.translation,
                    w.exampleSentence.value_or(QString()), w.exampleTranslation.value_or(QString()) };
            out.total = int(data.totalCount);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        LogUtils::printLog(
            ListeningTrainingService::tag, QStringLiteral("getWords error: ") + envelopelog::errorText(error));
        out = ListeningWordsPage{};
    }
    co_return out;
}
