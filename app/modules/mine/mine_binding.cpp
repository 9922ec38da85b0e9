/*
 * Puts one MineController into the container on the first run; later runs find it registered and
 * change nothing.
 */
#include "modules/mine/mine_binding.h"

#include "framework/container.h"
#include "modules/mine/mine_controller.h"

#include <memory>

void MineBinding::dependencies(const fw::RouteContext &)
{
    auto &container = fw::Container::instance();
    if (!container.isRegistered<MineController>())
        container.put<MineController>(std::make_unique<MineController>(), {}, true);
}
