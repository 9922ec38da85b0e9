#pragma once

#include "base/http_response.h"
#include "base/http_utils.h"
#include "base/json.h"
#include "base/model/api_response.h"
#include "base/model/wordbook_word_records.h"
#include "modules/custom_wordbook/custom_wordbook.h"

#include <QCoroTask>

#include <optional>

/// Server calls of custom wordbooks. Unlike most services these log an error and throw it again:
/// every caller wraps them in its own handling. The service does not judge the answers.
class CustomWordbookService {
public:
    /// `http` null: the client singleton.
    explicit CustomWordbookService(HttpUtils *http = nullptr);

    QCoro::Task<HttpResponse<ApiResponse<QList<CustomWordbook>>>> getMyCustomWordbooks();
    /// The raw decoded body: callers check status 200 and "success", then decode "data".
    QCoro::Task<HttpResponse<Json>> getWordbookWords(WordbookWordsRequest request);
    QCoro::Task<HttpResponse<ApiResponse<QList<RerororWord>>>> searchRerororWords(RerororWordSearchRequest request);
    QCoro::Task<HttpResponse<ApiResponse<Json>>> addWordsToWordbook(AddWordsToWordbookRequest request);
    QCoro::Task<HttpResponse<ApiResponse<Json>>> removeWordsFromWordbook(RemoveWordsFromWordbookRequest request);
    QCoro::Task<HttpResponse<ApiResponse<Json>>> updateWordbook(UpdateWordbookRequest request);
    QCoro::Task<HttpResponse<ApiResponse<Json>>> createCustomWordbook(CreateCustomWordbookRequest request);
    QCoro::Task<HttpResponse<ApiResponse<Json>>> addCustomToLearn(AddWordbookRequest request);

private:
    /// Log lines of one operation; an empty text is not logged.
    struct Lines {
        QString before;
        QString afterPrefix;
        QString errorPrefix;
    };
    template <class T> QCoro::Task<HttpResponse<T>> _post(QString path, Json body, HttpDecoder<T> decoder, Lines lines);
    /// A call answered by an envelope without data.
    QCoro::Task<HttpResponse<ApiResponse<Json>>> _hint(QString path, Json body, Lines lines);

    HttpUtils *m_http;
};
