#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"

#include <QObject>

/// Notifications that invite inactive users back. The desktop sends none yet; the switch is kept.
class UserRetentionService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    explicit UserRetentionService(QObject *parent = nullptr) : QObject(parent) {}

    fw::Observable<bool> isEnabled{true};
};
