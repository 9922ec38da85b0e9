#include "framework/platform/font_warmup.h"

#include "framework/platform/preparation_thread.h"

#include <QFontDatabase>
#include <QFuture>
#include <QGuiApplication>
#include <QtConcurrent/QtConcurrentRun>

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <future>

namespace fw {

namespace {

// Started and waited for on the UI thread only.
QFuture<void> &fill()
{
    static QFuture<void> f;
    return f;
}

/// The thread that loads fontconfig's configuration before the application object exists, then
/// fills the font database once the start lets it (one thread for both: a second one cost its
/// stack and its start). Used from the UI thread only; the thread holds the other ends.
struct Preparation {
    PreparationThread thread;
    std::shared_future<void> loaded;
};

Preparation &preparation()
{
    static Preparation *p = new Preparation;
    return *p;
}

std::atomic<bool> g_prepared{ false };
std::atomic<bool> g_filled{ false };

/// What Qt's font database reads first: the configuration (its files and every cache of the font
/// folders) and the list of every face with the properties Qt asks for, whose cache pages it faults in.
void loadConfiguration()
{
    if (!FcInit())
        return;
    FcPattern *pattern = FcPatternCreate();
    FcObjectSet *properties = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_SPACING, FC_FILE, FC_INDEX,
        FC_LANG, FC_CHARSET, FC_FOUNDRY, FC_SCALABLE, FC_PIXEL_SIZE, FC_WIDTH, FC_FAMILYLANG, FC_CAPABILITY,
        static_cast<char *>(nullptr));
    if (pattern && properties) {
        if (FcFontSet *fonts = FcFontList(nullptr, pattern, properties))
            FcFontSetDestroy(fonts);
    }
    if (properties)
        FcObjectSetDestroy(properties);
    if (pattern)
        FcPatternDestroy(pattern);
    g_prepared = true;
}

/// Run by the application object as it is built, once its window-system integration (the font
/// database's source) exists: the fill follows the preparation at once, beside the rest of the
/// application object, the window and the services, instead of waiting for the engine's start.
/// The first page's text waited for it there.
void fillWithTheApplication()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        preparation().thread.tell(true);
}

/// Until the preparing thread is gone; it fills nothing if nothing has let it yet.
void endPreparation()
{
    preparation().thread.end();
}

} // namespace

void FontWarmup::prepare()
{
    Preparation &p = preparation();
    if (p.thread.begun())
        return;
    std::promise<void> loaded;
    std::shared_future<void> loading = loaded.get_future().share();
    const bool started = p.thread.start([loaded = std::move(loaded)](std::future<bool> fillNext) mutable {
        loadConfiguration();
        loaded.set_value();
        if (fillNext.get()) {
            QFontDatabase::families();
            g_filled = true;
        }
    });
    if (!started)
        return; // no thread to spare: Qt loads the configuration itself, later
    p.loaded = std::move(loading);
    qAddPreRoutine(fillWithTheApplication);
    // Whatever way the process ends, the application object's font database destroys fontconfig's
    // configuration when it goes: never while this thread still reads it.
    qAddPostRoutine(endPreparation);
}

bool FontWarmup::prepared()
{
    return g_prepared;
}

bool FontWarmup::filledByThePreparation()
{
    return g_filled;
}

void FontWarmup::start()
{
    Preparation &p = preparation();
    // Two threads loading fontconfig's configuration at once can corrupt it (it parses into shared
    // state), and the splash's first text loads it on this thread: from here on every fontconfig
    // call comes after the preparation.
    if (p.loaded.valid())
        p.loaded.wait();
    const bool gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (p.thread.running()) {
        p.thread.tell(gui);
        return;
    }
    if (!gui || fill().isValid())
        return;
    fill() = QtConcurrent::run([] { QFontDatabase::families(); });
}

void FontWarmup::wait()
{
    endPreparation();
    fill().waitForFinished();
}

} // namespace fw
