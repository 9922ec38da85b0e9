/*
 * Adapts the study-plan client's page of today's words to the dictation's own types, so the
 * training service can page through them without knowing that client.
 */
#include "modules/listening_training/services/listening_words_source.h"

#include "modules/study_plan/study_plan_api.h"

QCoro::Task<ListeningWordsPage> fetchListeningWords(
    QString wordbookId, bool review, QString learningMode, int page, int pageSize)
{
    // The study-plan client never throws: a failure is an empty page.
    StudyPlanApi api;
    QCoro::Task<TodayWordsPage> call = api.getWords(wordbookId, review, learningMode, page, pageSize);
    const TodayWordsPage today = co_await std::move(call);
    ListeningWordsPage out;
    // The total is passed on unchanged; the paging compares it with the number of words gathered
    // so far.
    out.total = today.total;
    for (const TodayWordDto &w : today.words)
        out.words << ListeningSourceWord{ w.id, w.word, w.translation, w.exampleSentence, w.exampleTranslation };
    co_return out;
}
