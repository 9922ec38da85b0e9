// The engine table the desktop runner reads from this module: plain C functions over opaque
// handles. Texts and arguments are copied on the way in; nothing handed out is freed by the runner.
#include "main.h"

#include "framework/platform/engine_embedding.h"

#include <QCoreApplication>
#include <QString>

#include <deque>
#include <memory>

struct ZorvikPluginRegistrar {
    AppEngine *engine;
    const PluginBindings::Kind *kind;
};

// Owns one app and the registrars handed to the runner. Members are destroyed in reverse order, so
// the registrars go before the app they point into, and a registrar pointer is dead once the
// engine is destroyed.
struct ZorvikEngine {
    std::unique_ptr<AppEngine> app;
    std::deque<ZorvikPluginRegistrar> registrars; // addresses stay put while the engine lives
};

namespace zorvik_embedding {

QString text(const char *value)
{
    return value ? QString::fromUtf8(value) : QString();
}

void prepareProcess()
{
    AppEngine::prepareProcess();
}

ZorvikEngine *createEngine(const ZorvikProject *project)
{
    // The QCoreApplication has to exist before this call, or no engine is made.
    if (!project || !QCoreApplication::instance() || project->argument_count < 0)
        return nullptr;
    AppEngine::Project copy;
    copy.assetsPath = text(project->assets_path);
    copy.modulePath = text(project->module_path);
    copy.entrypoint = text(project->entrypoint);
    // The count is kept even when an entry or the whole array is null: a count of 2 with no array
    // gives two empty arguments, so positions do not shift.
    for (int i = 0; i < project->argument_count; ++i)
        copy.arguments << text(project->arguments ? project->arguments[i] : nullptr);
    // Nothing may unwind into the runner's C frames.
    try {
        auto engine = std::make_unique<ZorvikEngine>();
        engine->app = std::make_unique<AppEngine>(std::move(copy));
        engine->app->start();
        // Up to here the unique_ptr owns the engine, so a throw from start() deletes it before the
        // handler runs. From here the runner owns it and gives it back through destroy().
        return engine.release();
    } catch (...) {
        AppEngine::reportHandlerException("create_engine");
        return nullptr;
    }
}

int handedOver(ZorvikEngine *engine)
{
    return engine && engine->app->handedOver() ? 1 : 0;
}

void *createView(ZorvikEngine *engine, int width, int height)
{
    if (!engine || width <= 0 || height <= 0)
        return nullptr;
    try {
        return engine->app->createView(QSize(width, height));
    } catch (...) {
        AppEngine::reportHandlerException("create_view");
        return nullptr;
    }
}

void setNextFrameCallback(ZorvikEngine *engine, ZorvikFrameCallback callback, void *userData)
{
    if (!engine)
        return;
    // A null callback becomes an empty function: wrapped in the lambda below it would look set and
    // then call null.
    if (!callback) {
        engine->app->setNextFrameCallback({});
        return;
    }
    // Only the pointer is captured, so userData must stay valid for as long as the callback can
    // still run.
    engine->app->setNextFrameCallback([callback, userData] { callback(userData); });
}

void forceRedraw(ZorvikEngine *engine)
{
    if (engine)
        engine->app->forceRedraw();
}

ZorvikPluginRegistrar *registrarFor(ZorvikEngine *engine, const char *pluginName)
{
    if (!engine)
        return nullptr;
    const PluginBindings::Kind *kind = PluginBindings::find(pluginName);
    if (!kind)
        return nullptr;
    // Each call adds an entry, even for a name asked for before, and entries stay until the engine
    // goes.
    engine->registrars.push_back({ engine->app.get(), kind });
    return &engine->registrars.back();
}

void bindPlugin(ZorvikPluginRegistrar *registrar)
{
    if (registrar)
        registrar->engine->plugins().bind(*registrar->kind);
}

void reportHandlerException(const char *where)
{
    AppEngine::reportHandlerException(where);
}

void destroy(ZorvikEngine *engine)
{
    try {
        delete engine;
    } catch (...) {
        AppEngine::reportHandlerException("destroy");
    }
}

// Filled by position, so the order has to follow the fields of ZorvikEngineTable.
const ZorvikEngineTable table = {
    ZORVIK_ENGINE_TABLE_VERSION,
    sizeof(ZorvikEngineTable),
    prepareProcess,
    createEngine,
    handedOver,
    createView,
    setNextFrameCallback,
    forceRedraw,
    registrarFor,
    bindPlugin,
    reportHandlerException,
    destroy,
};

} // namespace zorvik_embedding

extern "C" __attribute__((visibility("default"))) const ZorvikEngineTable *zorvik_engine_table(uint32_t wantedVersion)
{
    // A runner that wants another version gets null rather than a table whose layout it could
    // misread.
    return wantedVersion == ZORVIK_ENGINE_TABLE_VERSION ? &zorvik_embedding::table : nullptr;
}
