/*
 * Hands the container a factory that builds the past-records controller with its default
 * arguments, so no HttpUtils is passed in.
 */
#include "modules/check_in/past_records/past_activity_records_binding.h"

#include "framework/container.h"
#include "modules/check_in/past_records/past_activity_records_controller.h"

#include <memory>

void PastActivityRecordsBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<PastActivityRecordsController>(
        [] { return std::make_unique<PastActivityRecordsController>(); });
}
