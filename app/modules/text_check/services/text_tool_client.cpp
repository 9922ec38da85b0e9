/*
 * Keeps the shared HTTP client by reference, without owning it, and words optional statuses.
 */
#include "modules/text_check/services/text_tool_client.h"

TextToolClient::TextToolClient(HttpUtils &http, QObject *parent) : QObject(parent), m_http(http)
{
}

QString TextToolClient::statusText(const std::optional<int> &status)
{
    return status ? QString::number(*status) : QStringLiteral("null");
}
