/*
 * Registers a factory for the statistics controller, which the page then looks up in the
 * container.
 */
#include "modules/statistics/learning_statistics_binding.h"

#include "framework/container.h"
#include "framework/route_page.h"
#include "modules/statistics/controllers/learning_statistics_controller.h"

#include <memory>

void LearningStatisticsBinding::dependencies(const fw::RouteContext &context)
{
    // Copied out so that the factory holds its own arguments and never refers to the context after
    // this call returns.
    const QVariant arguments = context.arguments;
    fw::Container::instance().lazyPut<LearningStatisticsController>(
        [arguments] { return std::make_unique<LearningStatisticsController>(arguments); });
}
