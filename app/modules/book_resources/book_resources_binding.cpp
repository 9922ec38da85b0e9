/*
 * Hands the container a factory rather than an object, so no controller is built until something
 * asks for it.
 */
#include "modules/book_resources/book_resources_binding.h"

#include "framework/container.h"
#include "modules/book_resources/book_resources_controller.h"

void BookResourcesBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<BookResourcesController>(
        [] { return std::make_unique<BookResourcesController>(); }, {}, false);
}
