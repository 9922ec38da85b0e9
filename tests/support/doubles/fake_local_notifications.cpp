/*
 * Each operation checks its own failure text before touching the records, so a failed show,
 * schedule or cancel leaves them unchanged, while the initialize and cancel counters include
 * failed calls.
 */
#include "support/doubles/fake_local_notifications.h"

#include <stdexcept>

namespace fw {

namespace {
void failIfSet(const QString &failure)
{
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
}
} // namespace

void FakeLocalNotifications::initialize()
{
    ++initializeCalls;
    failIfSet(initFailure);
}

void FakeLocalNotifications::show(int id, const QString &title, const QString &body)
{
    failIfSet(showFailure);
    shown.append(Shown{ id, title, body });
}

void FakeLocalNotifications::showDaily(int id, const QString &title, const QString &body, int hour, int minute)
{
    failIfSet(scheduleFailure);
    // Scheduling an id again replaces its earlier entry.
    daily.insert(id, Daily{ title, body, hour, minute });
}

void FakeLocalNotifications::cancel(int id)
{
    ++cancelCalls;
    failIfSet(cancelFailure);
    daily.remove(id);
}

} // namespace fw
