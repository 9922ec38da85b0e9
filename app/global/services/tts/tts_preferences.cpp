/*
 * Reads speech numbers and flags from the registered preferences service, looking it up on each
 * call and using the default while it is missing or not initialized.
 */
#include "global/services/tts/tts_preferences.h"

#include "framework/container.h"
#include "utils/sp_service.h"

namespace ttsprefs {

namespace {
SpService *store()
{
    SpService *sp = fw::Container::instance().tryFind<SpService>();
    return sp && sp->isInitialized() ? sp : nullptr;
}
} // namespace

double readDouble(const QString &key, double defaultValue)
{
    SpService *sp = store();
    if (!sp || !sp->containsKey(key))
        return defaultValue;
    try {
        return sp->getDouble(key, defaultValue);
    } catch (...) {
    }
    // The value could not be read as a real, so it is tried as an integer: a stored 1 becomes 1.0.
    // A second failure means another kind and gives the default.
    try {
        return double(sp->getInt(key, 0));
    } catch (...) {
        return defaultValue;
    }
}

bool readBool(const QString &key, bool defaultValue)
{
    SpService *sp = store();
    return sp ? sp->getBool(key, defaultValue) : defaultValue;
}

double rate()
{
    return readDouble(QStringLiteral("hybrid_tts_rate"), 0.0);
}

double volume()
{
    return readDouble(QStringLiteral("hybrid_tts_volume"), 1.0);
}

double pitch()
{
    return readDouble(QStringLiteral("hybrid_tts_pitch"), 1.0);
}

} // namespace ttsprefs
