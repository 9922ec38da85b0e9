/*
 * Hands the container a factory for the level controller, with the route's arguments packed inside
 * it.
 */
#include "modules/quest_learning/quest_learning_binding.h"

#include "framework/container.h"
#include "modules/quest_learning/quest_learning_controller.h"

#include <memory>

void QuestLearningBinding::dependencies(const fw::RouteContext &context)
{
    // Copied, because the factory may run after this call, when the context reference may no
    // longer be valid.
    const QVariant arguments = context.arguments;
    fw::Container::instance().lazyPut<QuestLearningController>(
        [arguments] { return std::make_unique<QuestLearningController>(arguments); }, {}, false);
}
