#pragma once

#include "modules/translate/models/translation_models.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

class HttpUtils;

/// The one client of the translation endpoint. It never throws: a failed HTTP status comes back
/// as an envelope with `success` false (the caller words it), while an empty 2xx answer and an
/// unreadable one come back as none after an error toast of its own.
class TranslateApiService : public QObject {
    Q_OBJECT
public:
    static inline const QString path = QStringLiteral("/api/ai/translate");
    static inline const QString logTag = QStringLiteral("TranslateApiService.translate");
    /// Secondary tag of the one outcome line per call, so the request lines logged a moment
    /// before cannot swallow it in the logger's throttle.
    static inline const QString outcomeTag = QStringLiteral("result");

    explicit TranslateApiService(HttpUtils &http, QObject *parent = nullptr);

    QCoro::Task<std::optional<TranslationResponse>> translate(TranslationRequest request);

    /// The registered service, registering one on the shared client first when there is none.
    static TranslateApiService &findOrRegister();

private:
    HttpUtils &m_http;
};
