#include "framework/platform/formats_module.h"

#include "framework/platform/module_path.h"

#include <QElapsedTimer>

#include <mutex>

namespace fw {

namespace {

struct FormatsLoading {
    bool tried = false;
    FormatsModule *module = nullptr;
};

std::mutex g_formatsLock;
FormatsLoading g_formatsLoading;

FormatsModule *loadFormats(const QString &path, QString *error)
{
    auto entry = reinterpret_cast<ZorvikFormatsEntry>(openModuleEntry(path, ZORVIK_FORMATS_ENTRY, error));
    if (!entry)
        return nullptr;
    FormatsModule *module = entry(FormatsModule::version);
    if (!module)
        *error = QStringLiteral("模块版本不符 (需要 %1): %2").arg(FormatsModule::version).arg(path);
    return module;
}

} // namespace

FormatsModule *FormatsModule::instance()
{
    std::lock_guard<std::mutex> guard(g_formatsLock);
    if (g_formatsLoading.tried)
        return g_formatsLoading.module;
    g_formatsLoading.tried = true;
    QElapsedTimer elapsed;
    elapsed.start();
    const QString path = modulePath();
    QString error;
    g_formatsLoading.module = loadFormats(path, &error);
    if (g_formatsLoading.module) {
        moduleLog(QStringLiteral("FormatsModule"),
            QStringLiteral("格式模块已加载: %1 (%2 ms)").arg(path).arg(elapsed.elapsed()), LogSeverity::info);
    } else {
        moduleLog(QStringLiteral("FormatsModule"),
            QStringLiteral("格式模块不可用，无法解压或打包压缩包，不使用系统钥匙串: ") + error, LogSeverity::warn);
    }
    return g_formatsLoading.module;
}

FormatsModule *FormatsModule::loaded()
{
    std::lock_guard<std::mutex> guard(g_formatsLock);
    return g_formatsLoading.module;
}

QString FormatsModule::modulePath()
{
    return fw::modulePathBeside(reinterpret_cast<const void *>(&FormatsModule::instance), "ZORVIK_FORMATS_MODULE",
        QStringLiteral("formats.so"));
}

void FormatsModule::resetForTests()
{
    std::lock_guard<std::mutex> guard(g_formatsLock);
    g_formatsLoading = FormatsLoading{};
}

} // namespace fw
