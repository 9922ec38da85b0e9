#include "framework/platform/font_warmup.h"

#include <QFontDatabase>
#include <QFuture>
#include <QGuiApplication>
#include <QMutex>
#include <QtConcurrent/QtConcurrentRun>

namespace fw {

namespace {

struct Fill {
    QMutex mutex;
    QFuture<void> done;
};

Fill &fill()
{
    static Fill f;
    return f;
}

} // namespace

void FontWarmup::start()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    Fill &f = fill();
    const QMutexLocker lock(&f.mutex);
    if (!f.done.isValid())
        f.done = QtConcurrent::run([] { QFontDatabase::families(); });
}

void FontWarmup::wait()
{
    Fill &f = fill();
    QFuture<void> done;
    {
        const QMutexLocker lock(&f.mutex);
        done = f.done;
    }
    done.waitForFinished();
}

} // namespace fw
