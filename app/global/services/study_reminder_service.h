#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"

#include <QObject>

/// The daily study reminder. The desktop has no scheduled notifications yet, so none is scheduled.
class StudyReminderService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    explicit StudyReminderService(QObject *parent = nullptr) : QObject(parent) {}

    fw::Observable<bool> isEnabled{false};
};
