// Any stored reader settings, read as the settings service reads them (the preferences text parsed
// whole, then the record); settings that read write out what reads back as the same settings.
#include "fuzz_entry.h"
#include "modules/epub_reader/models/epub_reader_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).toStdString();
    Json written;
    try {
        const EpubReaderSettings settings = EpubReaderSettings::fromJson(Json::parse(text));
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
