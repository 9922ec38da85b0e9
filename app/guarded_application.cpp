/*
 * Wraps Qt's event delivery: an exception from a handler is turned into text, passed to
 * `GuardedStart::onZoneError`, and the event counts as not handled.
 */
#include "guarded_application.h"

#include "framework/async.h"
#include "guarded_start.h"

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const QString where = receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QString();
        // A mouse press (type 2) on a button reads "event 2 for QPushButton".
        GuardedStart::onZoneError(fw::describeException(std::current_exception()),
                                  QStringLiteral("event %1 for %2").arg(int(event ? event->type() : 0)).arg(where));
        return false;
    }
}
