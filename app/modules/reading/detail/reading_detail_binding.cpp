/*
 * Connects the reader route with its controller: dependencies() registers a factory under the
 * scope key of the route entry being built, and the page builder finds the controller under that
 * same key. Both have to run while that entry is the one being built.
 */
#include "modules/reading/detail/reading_detail_binding.h"

#include "config/routes.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "modules/reading/detail/reading_detail_controller.h"
#include "modules/reading/detail/reading_detail_page.h"

void ReadingDetailBinding::dependencies(const fw::RouteContext &context)
{
    const QString tag = fw::Navigator::instance().buildingScopeKey();
    const QString id = context.parameters.value(QStringLiteral("id"));
    const QVariant argument = context.arguments;
    // The factory runs later than this function, so it holds its own copies of the id and the
    // argument.
    fw::Container::instance().lazyPut<ReadingDetailController>(
        [id, argument] { return std::make_unique<ReadingDetailController>(id, argument); }, tag, false);
}

ReadingDetailController *ReadingDetailBinding::controllerOfBuildingRoute()
{
    return fw::Container::instance().tryFind<ReadingDetailController>(fw::Navigator::instance().buildingScopeKey());
}

fw::RoutePage ReadingDetailBinding::route()
{
    fw::RoutePage page;
    page.name = Routes::readingDetail;
    page.page
        = [](const fw::RouteContext &) -> QWidget * { return new ReadingDetailPage(controllerOfBuildingRoute()); };
    page.bindings = { &ReadingDetailBinding::dependencies };
    return page;
}
