#include "modules/study_plan/study_plan_api.h"

#include "base/api/vocabulary_api.h"
#include "utils/log_utils.h"

TodayWordDto TodayWordDto::fromLearningWord(const LearningWordData &word)
{
    TodayWordDto dto;
    dto.id = word.wordId;
    dto.word = word.word;
    dto.translation = word.translation;
    dto.pronunciation = word.pronunciation.value_or(QString());
    dto.exampleSentence = word.exampleSentence.value_or(QString());
    dto.exampleTranslation = word.exampleTranslation.value_or(QString());
    dto.partOfSpeech = word.partOfSpeech;
    dto.distractors = word.distractors.value_or(QStringList());
    return dto;
}

QCoro::Task<TodayWordsPage> StudyPlanApi::getWords(
    QString wordbookId, bool review, QString learningMode, int page, int goal, bool randomMode)
{
    Q_UNUSED(page);
    TodayWordsPage result;
    try {
        VocabularyApi api(m_http);
        QCoro::Task<HttpResponse<ApiResponse<LearningWordsResponse>>> request
            = api.getLearningWords(wordbookId, learningMode, goal, review, randomMode);
        HttpResponse<ApiResponse<LearningWordsResponse>> response = co_await std::move(request);
        if (response.data && response.data->data) {
            const LearningWordsResponse &data = *response.data->data;
            result.total = data.totalCount;
            for (const LearningWordData &word : data.words)
                result.words.append(TodayWordDto::fromLearningWord(word));
        }
    } catch (const std::exception &e) {
        LogUtils::printLog(
            QStringLiteral("StudyPlanApi"), QStringLiteral("获取今日单词失败: ") + QString::fromUtf8(e.what()));
        result = {};
    }
    co_return result;
}
