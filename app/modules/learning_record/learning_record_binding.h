#pragma once

#include "framework/route_page.h"

/// The learning record's registration, shared by the list and the detail pager: the container's
/// `lazyPut` replaces a registered controller, so it registers only when none is, and the pager
/// opened from the list pages over the list's own controller.
class LearningRecordBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};

/// The word-detail pager's controller, built at the page's first lookup.
class WordDetailBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
