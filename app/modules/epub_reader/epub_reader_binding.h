#pragma once

#include "framework/route_page.h"

/// Registers the bookshelf's controller lazily for "/epub-reader"; it goes with the route.
class EpubReaderBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};

/// Registers one reader controller lazily for "/epub-reader/view"; it goes with the route.
class EpubReaderViewBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
