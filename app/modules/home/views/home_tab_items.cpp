/*
 * Builds the tab list on the first call and shares it by reference afterwards; a tab's position is
 * its index.
 */
#include "modules/home/views/home_tab_items.h"
#include "design/app_icon.h"

const QList<HomeTabItem> &homeTabItems()
{
    static const QList<HomeTabItem> items{
        {QStringLiteral("首页"), Icons::home},       {QStringLiteral("阅读"), Icons::auto_stories},
        {QStringLiteral("词书"), Icons::collections_bookmark}, {QStringLiteral("词典"), Icons::menu_book},
        {QStringLiteral("我的"), Icons::person},
    };
    return items;
}
