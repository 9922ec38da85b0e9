/*
 * Fixes the loading type to circular; callers vary only size and colour.
 */
#include "widgets/button_loading.h"

ButtonLoading::ButtonLoading(LoadingSize size, QColor color, QWidget *parent)
    : LoadingAnimation(LoadingType::circular, size, std::nullopt, color, false, false, parent)
{
}
