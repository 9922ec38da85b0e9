/*
 * Hands the container a factory for the map controller, which needs nothing from the route and
 * uses the shared catalogue.
 */
#include "modules/quest_learning/quest_map_binding.h"

#include "framework/container.h"
#include "modules/quest_learning/quest_map_controller.h"

#include <memory>

void QuestMapBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<QuestMapController>([] { return std::make_unique<QuestMapController>(); }, {}, false);
}
