/*
 * Polls a reading through a chain of single-shot timers and calls back once it has stopped growing
 * for long enough. Each shot updates the shared watch and arms the next, until the time budget is
 * spent.
 */
#include "framework/platform/still_release.h"

#include "framework/clock.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace fw {

namespace {

struct StillWatch {
    QPointer<QObject> context;
    std::function<qint64()> residentKb;
    std::function<qint64()> release;
    int checkMs = 0;
    int stillMs = 0;
    int leftMs = 0;
    int stillForMs = 0;
    qint64 lastKb = 0;
};

void lookAgain(const std::shared_ptr<StillWatch> &watch)
{
    if (!watch->context || watch->leftMs <= 0)
        return;
    fw::Clock::instance().singleShot(watch->checkMs, watch->context, [watch] {
        const qint64 now = watch->residentKb();
        // A falling reading counts as still too. With checkMs 1000 and stillMs 3000, the third
        // check in a row without growth releases.
        watch->stillForMs = now > watch->lastKb ? 0 : watch->stillForMs + watch->checkMs;
        watch->lastKb = now;
        if (now > 0 && watch->stillForMs >= watch->stillMs) {
            watch->release();
            // Against 0 the next positive reading counts as growth, so that check only takes a new
            // baseline after the release.
            watch->lastKb = 0;
            watch->stillForMs = 0;
        }
        watch->leftMs -= watch->checkMs;
        lookAgain(watch);
    });
}

} // namespace

void releaseWhenStill(QObject *context, std::function<qint64()> residentKb, std::function<qint64()> release,
    int checkMs, int stillMs, int watchMs)
{
    if (!context || checkMs <= 0 || !residentKb || !release)
        return;
    auto watch = std::make_shared<StillWatch>();
    watch->context = context;
    watch->residentKb = std::move(residentKb);
    watch->release = std::move(release);
    watch->checkMs = checkMs;
    watch->stillMs = stillMs;
    watch->leftMs = watchMs;
    watch->lastKb = watch->residentKb();
    lookAgain(watch);
}

} // namespace fw
