// The stored resolved-stream addresses as the radio page reads them once per opening: any text,
// damaged, huge or nested, and what it keeps written back and read again.
#include "fuzz_entry.h"
#include "modules/radio/services/radio_stream_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray stored(reinterpret_cast<const char *>(data), qsizetype(size));
    fuzzentry::tryDecode([&] {
        const RadioStreamCache::Decoded decoded = RadioStreamCache::decode(stored);
        if (decoded.damage && !decoded.entries.isEmpty())
            __builtin_trap(); // a damaged text keeps nothing
        if (decoded.entries.size() > RadioStreamCache::maxEntries)
            __builtin_trap();
        // What it kept reads back as itself.
        const RadioStreamCache::Decoded again
            = RadioStreamCache::decode(RadioStreamCache::encode(decoded.entries).toUtf8());
        if (again.entries.size() != decoded.entries.size())
            __builtin_trap();
    });
    return 0;
}
