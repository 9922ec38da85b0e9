#pragma once

#include "framework/platform/local_notifications.h"

#include <QList>
#include <QMap>
#include <QString>

namespace fw {

/// A working notification service that records what it was asked (tests). A failure set for an
/// operation makes every later call of it throw that text.
class FakeLocalNotifications : public LocalNotifications {
public:
    struct Shown {
        int id;
        QString title;
        QString body;
    };
    struct Daily {
        QString title;
        QString body;
        int hour;
        int minute;
    };

    QString unavailableReason() const override { return {}; }
    void initialize() override;
    void show(int id, const QString &title, const QString &body) override;
    void showDaily(int id, const QString &title, const QString &body, int hour, int minute) override;
    void cancel(int id) override;

    QString initFailure;
    QString showFailure;
    QString scheduleFailure;
    QString cancelFailure;

    int initializeCalls = 0;
    int cancelCalls = 0;
    QList<Shown> shown;
    /// The repeating notifications in place, by id.
    QMap<int, Daily> daily;
};

} // namespace fw
