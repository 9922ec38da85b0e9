#pragma once

#include "framework/route_page.h"

/// The dictionary route's registrations: the one `DictionaryController` (permanent; an already
/// registered one stays in force), then the favourites client and the service built on it.
class DictionaryBinding {
public:
    static void dependencies(const fw::RouteContext &context);
    /// The permanent controller alone, for the home screen's binding and the word lookup sheet.
    static void putController();
};
