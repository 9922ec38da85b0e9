#pragma once

namespace fw {
struct RouteContext;
}

/// "/wordbook-words" {"wordbookId": id}: the word-list controller, built at the page's first
/// lookup with the route's arguments and released with the route.
class WordbookWordsBinding {
public:
    static void dependencies(const fw::RouteContext &context);
};
