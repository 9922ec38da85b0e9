#pragma once

#include "framework/lifecycle.h"

/// The controller of the learning-record page; a sign-out deletes it with the user's data.
class LearningRecordController : public fw::Controller {
    Q_OBJECT
public:
    using fw::Controller::Controller;
};
