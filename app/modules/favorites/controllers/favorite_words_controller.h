#pragma once

#include "framework/lifecycle.h"

/// The controller of the favourites page; a sign-out deletes it with the user's data.
class FavoriteWordsController : public fw::Controller {
    Q_OBJECT
public:
    using fw::Controller::Controller;

    /// The feature's start-up step: a sign-out deletes this controller when it is registered.
    static void registerSessionHandoffs();
};
