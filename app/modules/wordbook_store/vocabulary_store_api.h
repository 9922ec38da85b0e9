#pragma once

#include "base/bean/wordbooks_bean.h"
#include "base/http_response.h"
#include "base/model/api_response.h"

#include <QString>

#include <QCoroTask>

class HttpUtils;

/// Client of the wordbook store endpoints of the application server.
class VocabularyStoreApi {
public:
    /// `http` null: the client singleton.
    explicit VocabularyStoreApi(HttpUtils *http = nullptr);

    /// POST "/api/wordbooks/allWordbooks" {}: the whole catalogue as category groups. Does not
    /// throw for an HTTP status; a body of the wrong shape gives an envelope without data.
    QCoro::Task<HttpResponse<ApiResponse<QList<WordbooksBean>>>> allWordbooks();
    /// POST "/api/wordbooks/add" {"wordbookId": id}; the envelope carries no typed data. Does not
    /// throw for an HTTP status.
    QCoro::Task<HttpResponse<ApiResponse<Json>>> addWordbook(QString wordbookId);

private:
    HttpUtils *m_http;
};
