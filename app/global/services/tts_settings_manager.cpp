/*
 * Keeps the chosen speech engine and fallback language in memory and mirrors them to the
 * preferences store. loadSettings fills both fields; each setter changes its field first and then
 * writes, so the getters give the new value even when the write fails.
 */
#include "global/services/tts_settings_manager.h"

#include "framework/container.h"
#include "utils/sp_service.h"

#include <stdexcept>

namespace {
SpService &prefs()
{
    SpService *sp = fw::Container::instance().tryFind<SpService>();
    if (!sp || !sp->isInitialized())
        throw std::runtime_error("speech settings: the preferences store is not ready");
    return *sp;
}
} // namespace

void TtsSettingsManager::loadSettings()
{
    SpService &sp = prefs();
    const QString engine = sp.getString(keyEngineType);
    const QString language = sp.getString(keyLanguage, defaultLanguage);
    m_engineType = ttsEngineTypeFromText(engine).value_or(TtsEngineType::system);
    // An empty stored language counts as no choice, so "" becomes "ru" here.
    m_language = language.isEmpty() ? defaultLanguage : language;
    m_loaded = true;
}

QCoro::Task<bool> TtsSettingsManager::setEngineType(TtsEngineType type)
{
    m_engineType = type;
    // Unlike loadSettings, a missing store gives false instead of an exception.
    SpService *sp = fw::Container::instance().tryFind<SpService>();
    if (!sp)
        co_return false;
    const bool ok = co_await sp->setString(keyEngineType, ttsEngineTypeText(type));
    co_return ok;
}

QCoro::Task<bool> TtsSettingsManager::setLanguage(QString language)
{
    m_language = language;
    SpService *sp = fw::Container::instance().tryFind<SpService>();
    if (!sp)
        co_return false;
    const bool ok = co_await sp->setString(keyLanguage, language);
    co_return ok;
}
