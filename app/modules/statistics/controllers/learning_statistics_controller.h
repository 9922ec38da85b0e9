#pragma once

#include "framework/lifecycle.h"

/// The controller of the learning statistics page; a sign-out deletes it with the user's data.
class LearningStatisticsController : public fw::Controller {
    Q_OBJECT
public:
    using fw::Controller::Controller;
};
