/*
 * Reaches the archive-formats module through one process-wide ModuleSlot: instance() gives the
 * slot its facts and path function, while loaded() and resetForTests() act on that same slot.
 */
#include "framework/platform/formats_module.h"

#include "framework/platform/module_path.h"

namespace fw {

namespace {

ModuleSlot<FormatsModule> g_formats;

const ModuleFacts &formatsFacts()
{
    // Built on the first call and kept until exit, so the returned reference stays valid.
    static const ModuleFacts facts{ QStringLiteral("FormatsModule"), ZORVIK_FORMATS_ENTRY, FormatsModule::version,
        QStringLiteral("格式模块已加载"), QStringLiteral("格式模块不可用，无法解压或打包压缩包") };
    return facts;
}

} // namespace

FormatsModule *FormatsModule::instance()
{
    return g_formats.instance(formatsFacts(), &modulePath);
}

FormatsModule *FormatsModule::loaded()
{
    return g_formats.loaded();
}

QString FormatsModule::modulePath()
{
    return fw::modulePathBeside(reinterpret_cast<const void *>(&FormatsModule::instance), "ZORVIK_FORMATS_MODULE",
        QStringLiteral("formats.so"));
}

void FormatsModule::resetForTests()
{
    g_formats.reset();
}

} // namespace fw
