/*
 * Registers both controllers as lazy factories that capture the route arguments by value, so the
 * factories do not depend on the context once the call has returned.
 */
#include "modules/learning_record/learning_record_binding.h"

#include "config/routes.h"
#include "framework/container.h"
#include "modules/learning_record/controllers/learning_record_controller.h"
#include "modules/learning_record/controllers/word_detail_controller.h"

void LearningRecordBinding::dependencies(const fw::RouteContext &context)
{
    fw::Container &c = fw::Container::instance();
    if (c.isRegistered<LearningRecordController>())
        return;
    // When another route, such as the pager's, gets here first, its arguments are not meant for
    // the list, so the list controller starts with none.
    const QVariant arguments = context.name == Routes::learningRecord ? context.arguments : QVariant();
    c.lazyPut<LearningRecordController>(
        [arguments] { return std::make_unique<LearningRecordController>(arguments); }, {}, false);
}

void WordDetailBinding::dependencies(const fw::RouteContext &context)
{
    const QVariant arguments = context.arguments;
    fw::Container::instance().lazyPut<WordDetailController>(
        [arguments] { return std::make_unique<WordDetailController>(arguments); }, {}, false);
}
