#pragma once

#include "framework/lifecycle.h"

#include <QObject>

/// A service of the root bindings that carries nothing yet: it is registered so that later
/// learning tips have their place in the container.
class LearningTipsService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    explicit LearningTipsService(QObject *parent = nullptr) : QObject(parent) { }
};
