#include "framework/platform/font_warmup.h"

#include <QFontDatabase>
#include <QFuture>
#include <QGuiApplication>
#include <QtConcurrent/QtConcurrentRun>

namespace fw {

namespace {

// Started and waited for on the UI thread only.
QFuture<void> &fill()
{
    static QFuture<void> f;
    return f;
}

} // namespace

void FontWarmup::start()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || fill().isValid())
        return;
    fill() = QtConcurrent::run([] { QFontDatabase::families(); });
}

void FontWarmup::wait()
{
    fill().waitForFinished();
}

} // namespace fw
