/*
 * Supplies the HTTP client given at construction, or the shared one without it.
 */
#include "global/services/tts_engine_factory.h"

#include "base/http_utils.h"

TtsEngineFactory::TtsEngineFactory(HttpUtils *http, QObject *parent) : QObject(parent), m_http(http) {}

HttpUtils &TtsEngineFactory::httpUtils() const
{
    return m_http ? *m_http : HttpUtils::instance();
}
