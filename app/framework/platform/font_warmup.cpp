#include "framework/platform/font_warmup.h"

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

// Each thread that waits for the preparation takes a copy.
std::shared_future<void> &preparation()
{
    static std::shared_future<void> p;
    return p;
}

std::atomic<bool> g_prepared{ false };

void awaitPreparation(std::shared_future<void> preparing)
{
    if (preparing.valid())
        preparing.wait();
}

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

} // namespace

void FontWarmup::prepare()
{
    if (preparation().valid())
        return;
    preparation() = std::async(std::launch::async, loadConfiguration).share();
    // Whatever way the process ends, the application object's font database destroys fontconfig's
    // configuration when it goes: never while this thread still reads it.
    qAddPostRoutine([] { awaitPreparation(preparation()); });
}

bool FontWarmup::prepared()
{
    return g_prepared;
}

void FontWarmup::start()
{
    // Two threads loading fontconfig's configuration at once can corrupt it (it parses into shared
    // state), and the splash's first text loads it on this thread: from here on every fontconfig
    // call comes after the preparation.
    awaitPreparation(preparation());
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || fill().isValid())
        return;
    fill() = QtConcurrent::run([] { QFontDatabase::families(); });
}

void FontWarmup::wait()
{
    awaitPreparation(preparation());
    fill().waitForFinished();
}

} // namespace fw
