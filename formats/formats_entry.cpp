// The module's entry: app.so finds it with dlsym and takes the formats interface from it.
#include "tar_bz2_extract.h"
#include "zip_archive.h"

#include "framework/platform/formats_module.h"

#include <libxml/HTMLparser.h>

namespace fw {
namespace {

// Forwards each call to the library-backed functions in `formats` and holds no state, so a single
// instance can serve all callers.
class LibraryFormatsModule : public FormatsModule {
public:
    TarResult extractTarBz2(
        const QByteArray &source, bool inMemory, const QString &targetDir, const TarLimits &limits) override
    {
        return formats::extractTarBz2(source, inMemory, targetDir, limits);
    }

    // Returns null on failure with the ZIP library's code in `*code`; on success `*code` is left
    // untouched.
    std::unique_ptr<ZipReader> openZip(const QString &path, int *code) override
    {
        return formats::openZipFile(path, code);
    }

    std::unique_ptr<ZipReader> openZip(const QByteArray &bytes, int *code) override
    {
        return formats::openZipBytes(bytes, code);
    }

    bool writeZip(const QList<QPair<QString, QByteArray>> &entries, QByteArray *out, QString *error) override
    {
        return formats::writeZip(entries, out, error);
    }

    char32_t htmlEntity(const char *name) override
    {
        // libxml2 expects the bare, case-sensitive name: `amp` gives 38, while `&amp;` is not
        // found and gives 0.
        const htmlEntityDesc *entity = htmlEntityLookup(reinterpret_cast<const xmlChar *>(name));
        return entity ? char32_t(entity->value) : 0;
    }
};

} // namespace
} // namespace fw

// C linkage keeps the symbol name unmangled for `dlsym`. The version must match exactly, since
// both sides share the interface's virtual layout. The returned object is a static owned by the
// module, so the caller must not delete it.
extern "C" __attribute__((visibility("default"))) fw::FormatsModule *zorvik_formats_module(int version)
{
    if (version != fw::FormatsModule::version)
        return nullptr;
    static fw::LibraryFormatsModule module;
    return &module;
}
