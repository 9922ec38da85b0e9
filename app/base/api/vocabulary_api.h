#pragma once

#include "base/http_response.h"
#include "base/model/api_response.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

class HttpUtils;

/// Client of the learning and wordbook endpoints of the application server.
class VocabularyApi {
public:
    /// `http` null: the client singleton.
    explicit VocabularyApi(HttpUtils *http = nullptr);

    /// POST "/api/learning/updateRecords"; the envelope's data true means saved. Does not catch.
    QCoro::Task<HttpResponse<ApiResponse<bool>>> updateLearningRecords(QList<bool> correctList, QString learningMode,
                                                                        bool review, QStringList wordIds,
                                                                        QString wordbookId);

private:
    HttpUtils &http() const;

    HttpUtils *m_http;
};
