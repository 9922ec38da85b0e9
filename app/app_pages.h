#pragma once

#include "framework/route_page.h"

#include <QList>

/// The route table: every named route with its page builder, bindings and guards, in the order
/// of the navigation vocabulary, and the page for locations outside it.
class AppPages {
public:
    static const QList<fw::RoutePage> &pages();
    /// The developer tools' log viewer, input test and speech test pages: reachable by name, kept
    /// apart from the table of the app's own routes.
    static const QList<fw::RoutePage> &developerPages();
    /// "/404": the not-found page, without binding.
    static fw::RoutePage unknownRoute();
};
