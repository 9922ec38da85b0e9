#pragma once

#include "modules/text_check/models/text_check_models.h"

#include "modules/text_check/services/text_tool_client.h"

#include <QString>

#include <QCoroTask>

#include <optional>

/// The one client of the text check endpoint. It never throws: a failed HTTP status comes back
/// as an envelope with `success` false and no toast (the caller words it); an empty 2xx answer,
/// a refused one and an unreadable one show an error toast here.
class TextCheckApiService : public TextToolClient {
    Q_OBJECT
public:
    static inline const QString path = QStringLiteral("/api/text-check/check");
    static inline const QString logTag = QStringLiteral("TextCheckApiService.checkText");

    explicit TextCheckApiService(HttpUtils &http, QObject *parent = nullptr);

    QCoro::Task<std::optional<TextCheckResponse>> checkText(TextCheckRequest request);

    /// The registered service, registering one on the shared client first when there is none.
    static TextCheckApiService &findOrRegister();
};
