#pragma once

#include "modules/study_plan/data_source_type.h"
#include "modules/study_plan/today_word_dto.h"

#include <QList>
#include <QString>

#include <optional>

#include <QCoroTask>

class HttpUtils;

/// Today's words of a wordbook and the user's wordbooks. Keeps no state and never throws: every
/// failure is logged and becomes an empty answer.
class StudyPlanApi {
public:
    /// `http` null: the client singleton.
    explicit StudyPlanApi(HttpUtils *http = nullptr) : m_http(http) { }

    /// POST "/api/learning/words" with `goal` as the learning goal and `learningMode` as a wire
    /// name. The page number is only logged: the server has no paging for today's words. The data's
    /// words whatever the envelope code; total is the data's count, or 0 without data. A page
    /// without a usable answer is marked `failed`; a book without words is not.
    QCoro::Task<TodayWordsPage> getWords(
        QString bookId, bool isReview, QString learningMode, int page, int goal, bool randomMode = true);

    /// POST "/api/wordbooks/userWordbooks": the user's books in server order, those without an id
    /// left out.
    QCoro::Task<QList<WordbookBrief>> getUserWordbooks();

    /// The same books, and the learner's text of the failure when no answer came (no network,
    /// server unreachable): an empty list is then not "no books".
    struct WordbooksAnswer {
        QList<WordbookBrief> books;
        std::optional<QString> failure;
    };
    QCoro::Task<WordbooksAnswer> fetchUserWordbooks();

private:
    HttpUtils *m_http;
};
