#pragma once

#include "base/bean/learning_record_bean.h"
#include "base/bean/wordbook.h"
#include "base/http_response.h"
#include "base/http_utils.h"
#include "base/json.h"
#include "base/model/api_response.h"
#include "base/model/learning_words_response.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

class HttpUtils;

/// Client of the learning and wordbook endpoints of the application server. Stateless: every call
/// posts one body (keys in the server's order) to one path and hands the response back unchanged;
/// nothing is caught here, each caller judges success itself. Modes go as their wire names.
class VocabularyApi {
public:
    /// `http` null: the client singleton.
    explicit VocabularyApi(HttpUtils *http = nullptr);

    /// POST "/api/learning/updateRecords"; the envelope's data true means saved. Does not catch.
    QCoro::Task<HttpResponse<ApiResponse<bool>>> updateLearningRecords(
        QList<bool> correctList, QString learningMode, bool review, QStringList wordIds, QString wordbookId);

    /// POST "/api/learning/words": {wordbookId, learningMode, learningGoal, review, randomMode} and
    /// "reviewByToday": true only for review.
    QCoro::Task<HttpResponse<ApiResponse<LearningWordsResponse>>> getLearningWords(
        QString wordbookId, QString learningMode, int learningGoal, bool review, bool randomMode = true);
    /// As above, the words handed to `sink` as they are read (on the thread that reads the answer,
    /// a worker for a large one) instead of kept in the response.
    QCoro::Task<HttpResponse<ApiResponse<LearningWordsResponse>>> getLearningWords(QString wordbookId,
        QString learningMode, int learningGoal, bool review, bool randomMode, LearningWordsResponse::WordSink sink);
    /// POST "/api/learning/records" {learningMode}.
    QCoro::Task<HttpResponse<ApiResponse<QList<LearningRecordBean>>>> getLearningRecords(QString learningMode);
    /// POST "/api/learning/records/single" {wordbookId, learningMode}.
    QCoro::Task<HttpResponse<ApiResponse<LearningRecordBean>>> getSingleLearningRecord(
        QString wordbookId, QString learningMode);
    /// POST "/api/learning/slashWords" {wordbookId, learningMode, wordIds}: the words leave the
    /// learning queue of that mode.
    QCoro::Task<HttpResponse<ApiResponse<Json>>> slashWords(
        QString wordbookId, QString learningMode, QStringList wordIds);
    /// POST "/api/wordbooks/userWordbooks" {}.
    QCoro::Task<HttpResponse<ApiResponse<QList<Wordbook>>>> getUserWordbooks();
    /// POST "/api/wordbooks/words" {wordbookId, page, pageSize, keyword only when not empty}; the
    /// body is the raw decoded JSON.
    QCoro::Task<HttpResponse<Json>> getWordbookWords(QString wordbookId, int page, int pageSize, QString keyword = {});
    /// POST "/api/wordbooks/delete" {wordbookId}: removes the book from the learning plan.
    QCoro::Task<HttpResponse<ApiResponse<Json>>> deleteWordbook(QString wordbookId);

    /// The bodies, for the calls above and their tests.
    static Json learningWordsBody(
        const QString &wordbookId, const QString &learningMode, int learningGoal, bool review, bool randomMode);
    static Json wordbookWordsBody(const QString &wordbookId, int page, int pageSize, const QString &keyword);

private:
    HttpUtils &http() const;
    /// `elementwise`: the decoder reads its lists item by item (PostArgs::elementwise).
    template <typename T>
    QCoro::Task<HttpResponse<T>> postTo(QString path, Json body, HttpDecoder<T> decoder, bool elementwise = false);

    HttpUtils *m_http;
};
