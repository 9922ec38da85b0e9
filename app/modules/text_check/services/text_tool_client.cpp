#include "modules/text_check/services/text_tool_client.h"

TextToolClient::TextToolClient(HttpUtils &http, QObject *parent) : QObject(parent), m_http(http)
{
}

TextToolClient::WireAnswer TextToolClient::wireAnswer(Json *body)
{
    WireAnswer answer;
    static_cast<BaseModel &>(answer) = BaseModel::fallback(body);
    if (body)
        answer.body = std::move(*body);
    return answer;
}

QString TextToolClient::statusText(const std::optional<int> &status)
{
    return status ? QString::number(*status) : QStringLiteral("null");
}
