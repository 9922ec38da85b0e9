// The directory's answer to a built-in station's lookup by name, as the lookup reads it beside the
// UI: any body, for a key of each kind, and only a stream the filter lets through may come out.
#include "fuzz_entry.h"
#include "modules/radio/services/radio_browser_api_service.h"
#include "modules/radio/services/radio_stream_guard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const RadioDirectoryKey keys[] = {
        { QStringLiteral("Radio Record"), QStringLiteral("RU"), QStringLiteral("russian") },
        { QStringLiteral("ROCKANTENNE Alternative (mp3)"), QString(), QString() },
    };
    for (const RadioDirectoryKey &key : keys) {
        fuzzentry::tryDecode([&] {
            QStringList log;
            const std::optional<QString> found = RadioBrowserApiService::bestMatch(body, key, &log);
            if (found && !RadioStreamGuard::refusal(*found).isEmpty())
                __builtin_trap(); // a refused address never reaches a player
        });
    }
    return 0;
}
