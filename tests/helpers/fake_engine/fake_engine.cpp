// A stand-in for the application module, for the runner's process tests: it offers the engine
// table, records what the runner does with it to the file named by FAKE_ENGINE_RECORD (one line
// per step) and follows FAKE_ENGINE_SCRIPT once its first frame is shown:
//   close   closes the window; idle (default) waits; resize resizes the window to 700 and then
//   1400 pixels wide, recording the view's size each time, then closes.
// FAKE_ENGINE_VIEW=none gives no view, FAKE_ENGINE_HAND_OVER=1 reports a hand-over,
// FAKE_ENGINE_TABLE_VERSION=<n> hands out a table of another version.
#include "engine_embedding.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <string>

struct ZorvikPluginRegistrar {
    std::string name;
};

namespace {

void record(const QByteArray &line)
{
    const QString path = qEnvironmentVariable("FAKE_ENGINE_RECORD");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::Append))
        file.write(line + '\n');
}

QByteArray flag(bool value)
{
    return value ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
}

/// Notes every top-level window that is shown, whoever shows it.
class ShowWatch : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            record("shown " + static_cast<QWidget *>(watched)->windowTitle().toUtf8());
        return QObject::eventFilter(watched, event);
    }
};

/// Resizes the window to each width in turn once the view has followed the previous one.
class ResizeScript : public QObject {
public:
    explicit ResizeScript(QWidget *view) : QObject(view), m_view(view) { view->installEventFilter(this); }
    void next()
    {
        if (m_step >= 2) {
            m_view->window()->close();
            return;
        }
        const int width = m_step == 0 ? 700 : 1400;
        ++m_step;
        m_view->window()->resize(width, 720);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && m_step > 0) {
            const QWidget *top = m_view->window();
            record("resized view " + QByteArray::number(m_view->width()) + "x" + QByteArray::number(m_view->height())
                + " at " + QByteArray::number(m_view->x()) + "," + QByteArray::number(m_view->y()) + " window "
                + QByteArray::number(top->width()) + "x" + QByteArray::number(top->height()));
            QTimer::singleShot(0, this, [this] { next(); });
        }
        return false;
    }

private:
    QWidget *m_view;
    int m_step = 0;
};

struct FakeEngine {
    QPointer<QLabel> view;
    ZorvikFrameCallback callback = nullptr;
    void *userData = nullptr;
    std::deque<ZorvikPluginRegistrar> registrars;
    ShowWatch showWatch;
};

void runScript(FakeEngine *engine)
{
    const QByteArray script = qgetenv("FAKE_ENGINE_SCRIPT");
    if (script == "close")
        engine->view->window()->close();
    else if (script == "resize")
        (new ResizeScript(engine->view))->next();
}

void prepareProcess()
{
    record("prepare app=" + flag(QCoreApplication::instance() != nullptr));
}

ZorvikEngine *createEngine(const ZorvikProject *project)
{
    record("create module=" + QByteArray(project->module_path) + " entry=" + QByteArray(project->entrypoint)
        + " assets=" + QByteArray(project->assets_path));
    record("argc " + QByteArray::number(project->argument_count));
    for (int i = 0; i < project->argument_count && i < 16; ++i)
        record("arg " + QByteArray(project->arguments[i]).toHex());
    auto *engine = new FakeEngine;
    qApp->installEventFilter(&engine->showWatch);
    return reinterpret_cast<ZorvikEngine *>(engine);
}

FakeEngine *fake(ZorvikEngine *engine)
{
    return reinterpret_cast<FakeEngine *>(engine);
}

int handedOver(ZorvikEngine *)
{
    return qgetenv("FAKE_ENGINE_HAND_OVER") == "1" ? 1 : 0;
}

void *createView(ZorvikEngine *engine, int width, int height)
{
    record("view " + QByteArray::number(width) + "x" + QByteArray::number(height));
    if (qgetenv("FAKE_ENGINE_VIEW") == "none")
        return nullptr;
    auto *view = new QLabel(QStringLiteral("fake engine"));
    view->setAutoFillBackground(true);
    view->resize(width, height);
    fake(engine)->view = view;
    return view;
}

void setNextFrameCallback(ZorvikEngine *engine, ZorvikFrameCallback callback, void *userData)
{
    fake(engine)->callback = callback;
    fake(engine)->userData = userData;
}

void forceRedraw(ZorvikEngine *engine)
{
    QTimer::singleShot(0, [engine] {
        FakeEngine *e = fake(engine);
        if (!e->view || !e->callback)
            return;
        record("frame visible=" + flag(e->view->window()->isVisible()));
        ZorvikFrameCallback callback = e->callback;
        e->callback = nullptr;
        callback(e->userData);
        record("after-frame visible=" + flag(e->view->window()->isVisible())
            + " title=" + e->view->window()->windowTitle().toUtf8());
        std::printf("fake-engine: shown\n");
        std::fflush(stdout);
        runScript(e);
    });
}

ZorvikPluginRegistrar *registrarFor(ZorvikEngine *engine, const char *name)
{
    record("registrar " + QByteArray(name));
    fake(engine)->registrars.push_back({ name });
    return &fake(engine)->registrars.back();
}

void bindPlugin(ZorvikPluginRegistrar *registrar)
{
    record("bind " + QByteArray(registrar->name.c_str()));
}

void reportHandlerException(const char *where)
{
    record("exception " + QByteArray(where));
}

void destroy(ZorvikEngine *engine)
{
    FakeEngine *e = fake(engine);
    // Still inside the runner's window: the content goes first.
    record("destroy embedded=" + flag(e->view && e->view->parentWidget() != nullptr));
    delete e->view.data();
    delete e;
}

ZorvikEngineTable table = {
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

} // namespace

extern "C" __attribute__((visibility("default"))) const ZorvikEngineTable *zorvik_engine_table(uint32_t)
{
    bool ok = false;
    const uint version = qEnvironmentVariableIntValue("FAKE_ENGINE_TABLE_VERSION", &ok);
    if (ok)
        table.version = version;
    return &table;
}
