// Any answer of the radio directory: the search answer as the directory client reads it (the raw
// body, not JSON at all included), and each station record on its own.
#include "fuzz_entry.h"
#include "modules/radio/services/radio_browser_api_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    fuzzentry::tryDecode([&] {
        const RadioBrowserApiService::Decoded decoded = RadioBrowserApiService::decodeStations(raw);
        for (const RadioStation &station : decoded.stations)
            (void)RadioBrowserApiService::clickUuidOf(station.id);
    });
    const Json body = fuzzentry::parsed(data, size);
    if (body.is_discarded())
        return 0;
    const auto station = [](const Json &item) {
        fuzzentry::tryDecode([&] { (void)RadioBrowserApiService::_isPlayableStation(item); });
        fuzzentry::tryDecode([&] { (void)RadioBrowserApiService::_parseStationFromJson(item); });
    };
    if (body.is_array()) {
        for (const Json &item : body)
            station(item);
    } else {
        station(body);
    }
    fuzzentry::logWalks(body);
    return 0;
}
