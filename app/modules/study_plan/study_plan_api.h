#pragma once

#include "modules/study_plan/today_word_dto.h"

#include <QString>

#include <QCoroTask>

class HttpUtils;

/// Today's words of a wordbook, through the learning-words call.
class StudyPlanApi {
public:
    /// `http` null: the client singleton.
    explicit StudyPlanApi(HttpUtils *http = nullptr) : m_http(http) { }

    /// POST "/api/learning/words" with `goal` as the learning goal; the page number is not sent.
    /// The data's words whatever the envelope code; any failure gives an empty page. Never throws.
    QCoro::Task<TodayWordsPage> getWords(
        QString wordbookId, bool review, QString learningMode, int page, int goal, bool randomMode = true);

private:
    HttpUtils *m_http;
};
