#pragma once

#include "base/base_controller.h"

/// The dialect map route's controller: the page opens the web version in the browser and keeps
/// nothing of its own.
class DialectMapController : public BaseController {
    Q_OBJECT
public:
    using BaseController::BaseController;
};
