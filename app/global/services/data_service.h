#pragma once

#include "framework/lifecycle.h"

#include <QObject>

/// A placeholder service of the root bindings; it only logs its lifecycle.
class DataService : public fw::Controller {
    Q_OBJECT
public:
    using fw::Controller::Controller;

    void onInit() override;
    void onReady() override;
};
