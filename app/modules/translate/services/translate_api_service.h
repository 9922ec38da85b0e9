#pragma once

#include "modules/translate/models/translation_models.h"

#include "modules/text_check/services/text_tool_client.h"

#include <QString>

#include <QCoroTask>

#include <optional>

/// The one client of the translation endpoint. It never throws: a failed HTTP status comes back
/// as an envelope with `success` false (the caller words it), while an empty 2xx answer and an
/// unreadable one come back as none after an error toast of its own.
class TranslateApiService : public TextToolClient {
    Q_OBJECT
public:
    static inline const QString path = QStringLiteral("/api/ai/translate");
    static inline const QString logTag = QStringLiteral("TranslateApiService.translate");

    explicit TranslateApiService(HttpUtils &http, QObject *parent = nullptr);

    QCoro::Task<std::optional<TranslationResponse>> translate(TranslationRequest request);

    /// The registered service, registering one on the shared client first when there is none.
    static TranslateApiService &findOrRegister();
};
