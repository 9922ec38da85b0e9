// The fuzz targets link the formats module's code instead of loading formats.so (there is no app.so
// beside them): the loader hands out the linked module.
#include "framework/platform/formats_module.h"

extern "C" fw::FormatsModule *zorvik_formats_module(int version);

namespace fw {

FormatsModule *FormatsModule::instance()
{
    return zorvik_formats_module(version);
}

FormatsModule *FormatsModule::loaded()
{
    return instance();
}

QString FormatsModule::modulePath()
{
    return QStringLiteral("(linked)");
}

void FormatsModule::resetForTests()
{
}

} // namespace fw
