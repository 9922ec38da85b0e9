/*
 * Hands the container a factory for each reader route; the view's factory carries the route's
 * arguments into the controller it builds.
 */
#include "modules/epub_reader/epub_reader_binding.h"

#include "framework/container.h"
#include "modules/epub_reader/epub_reader_controller.h"
#include "modules/epub_reader/epub_reader_view_controller.h"

void EpubReaderBinding::dependencies(const fw::RouteContext &)
{
    fw::Container::instance().lazyPut<EpubReaderController>(
        [] { return std::make_unique<EpubReaderController>(); }, {}, false);
}

void EpubReaderViewBinding::dependencies(const fw::RouteContext &context)
{
    // Copied out of the context because the factory may run after this call has returned, when the
    // reference may no longer be valid.
    const QVariant arguments = context.arguments;
    fw::Container::instance().lazyPut<EpubReaderViewController>(
        [arguments] { return std::make_unique<EpubReaderViewController>(arguments); }, {}, false);
}
