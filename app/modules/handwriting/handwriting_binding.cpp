/*
 * Each route hands the shared container a factory for its controller rather than a finished
 * object. The factory returns a unique_ptr, so ownership leaves this code, and the route context
 * plays no part in construction.
 */
#include "modules/handwriting/handwriting_binding.h"

#include "framework/container.h"
#include "modules/handwriting/handwriting_controller.h"
#include "modules/handwriting/handwriting_practice_controller.h"

#include <memory>

void HandwritingBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<HandwritingController>([] { return std::make_unique<HandwritingController>(); });
}

void HandwritingPracticeBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<HandwritingPracticeController>(
        [] { return std::make_unique<HandwritingPracticeController>(); });
}
