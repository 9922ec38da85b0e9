// Any stored reader settings, read as the settings service reads them (the preferences text through
// the stores' bounded parse, then the record); settings that read write out what reads back as the
// same settings.
#include "base/outside_json.h"
#include "fuzz_entry.h"
#include "modules/epub_reader/models/epub_reader_settings.h"
#include "modules/epub_reader/services/epub_store_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    std::string why;
    const Json stored = parseStoredJson(text, EpubStoreLimits::maxSettingsChars, why);
    if (stored.is_discarded())
        return 0;
    Json written;
    try {
        const EpubReaderSettings settings = EpubReaderSettings::fromJson(stored);
        (void)settings.textColor();
        (void)settings.backgroundColor();
        written = settings.toJson();
    } catch (const std::exception &) {
        return 0;
    }
    try {
        if (EpubReaderSettings::fromJson(written).toJson() != written)
            __builtin_trap();
    } catch (const std::exception &) {
        __builtin_trap();
    }
    return 0;
}
