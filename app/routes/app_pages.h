#pragma once

#include "framework/route_page.h"

#include <QList>

/// The route table: every named route with its page builder, bindings and guards, in the order
/// of the navigation vocabulary, and the page for locations outside it.
class AppPages {
public:
    static const QList<fw::RoutePage> &pages();
    /// "/404": the not-found page, without binding.
    static fw::RoutePage unknownRoute();
};
