/*
 * Reads the wordbook from the route arguments and registers a factory that makes the manage
 * controller for it.
 */
#include "modules/custom_wordbook/manage_words/custom_wordbook_manage_words_binding.h"

#include "framework/container.h"
#include "framework/route_page.h"
#include "modules/custom_wordbook/manage_words/custom_wordbook_manage_words_controller.h"

#include <QVariantMap>

void CustomWordbookManageWordsBinding::dependencies(const fw::RouteContext &context)
{
    // A missing or unconvertible argument gives a default-constructed book.
    const CustomWordbook book = context.arguments.toMap().value(QStringLiteral("book")).value<CustomWordbook>();
    // The factory owns a copy of the book, since it runs later than this call.
    fw::Container::instance().lazyPut<CustomWordbookManageWordsController>(
        [book] { return std::make_unique<CustomWordbookManageWordsController>(book); }, {}, false);
}
