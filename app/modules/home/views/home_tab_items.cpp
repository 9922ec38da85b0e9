#include "modules/home/views/home_tab_items.h"

const QList<HomeTabItem> &homeTabItems()
{
    static const QList<HomeTabItem> items{
        {QStringLiteral("首页"), HomeGlyph::home},       {QStringLiteral("阅读"), HomeGlyph::reading},
        {QStringLiteral("词书"), HomeGlyph::vocabulary}, {QStringLiteral("词典"), HomeGlyph::dictionary},
        {QStringLiteral("我的"), HomeGlyph::mine},
    };
    return items;
}
