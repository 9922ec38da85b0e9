/*
 * Registers the controllers the home route needs: a fresh `HomeController` on each call, the
 * others through their own bindings or only when not yet there.
 */
#include "modules/home/home_binding.h"

#include "framework/container.h"
#include "modules/dictionary/dictionary_binding.h"
#include "modules/feeds/feeds_controller.h"
#include "modules/home/home_controller.h"
#include "modules/mine/mine_binding.h"
#include "modules/reading/reading_binding.h"
#include "modules/vocabulary/vocabulary_binding.h"

namespace {
// The check keeps an instance that other code may already hold; the last argument marks a new one
// as permanent.
template <typename T>
void putPermanentOnce()
{
    auto &container = fw::Container::instance();
    if (!container.isRegistered<T>())
        container.put<T>(std::make_unique<T>(), {}, true);
}
} // namespace

void HomeBinding::dependencies(const fw::RouteContext &context)
{
    fw::Container::instance().put<HomeController>(std::make_unique<HomeController>());
    putPermanentOnce<FeedsController>();
    ReadingBinding::dependencies(context);
    VocabularyBinding::dependencies(context);
    DictionaryBinding::putController();
    MineBinding::dependencies(context);
}
