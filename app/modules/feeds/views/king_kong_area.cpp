/*
 * Lays five quick entries in a row and wraps the row in a card. Each goes through _buildItem(),
 * which makes the tile, ties its click to the given action and records it, so tiles() lists them
 * from left to right. Four actions push a page over the home; the dictionary entry changes the
 * home tab instead.
 */
#include "modules/feeds/views/king_kong_area.h"

#include "config/routes.h"
#include "design/app_icon.h"
#include "design/palette.h"
#include "framework/container.h"
#include "global/services/home_tabs.h"
#include "modules/feeds/views/discover_tile.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
void switchTab(int index)
{
    HomeTabs::changeTab(index);
}
} // namespace

KingKongArea::KingKongArea(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KingKongArea"));
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(_buildItem(QStringLiteral("入门"), Icons::sports_esports, Palette::tailwindIndigo500,
        [] { openDiscoverRoute(Routes::questMap); }));
    layout->addWidget(_buildItem(QStringLiteral("词典"), Icons::menu_book, Palette::sky500, [] { switchTab(3); }));
    layout->addWidget(_buildItem(
        QStringLiteral("字母"), Icons::abc, Palette::tailwindAmber500, [] { openDiscoverRoute(Routes::alphabet); }));
    layout->addWidget(_buildItem(
        QStringLiteral("翻译"), Icons::translate, Palette::emerald500, [] { openDiscoverRoute(Routes::translate); }));
    layout->addWidget(_buildItem(QStringLiteral("拼读"), Icons::graphic_eq, Palette::tailwindPink500,
        [] { openDiscoverRoute(Routes::pronunciation); }));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(discoverCard(row, QMargins(12, 16, 12, 12)));
}

// Call it in display order, since each call appends to m_tiles. The tile comes back without a
// parent and belongs to the row once the layout has taken it.
DiscoverTile *KingKongArea::_buildItem(const QString &label, IconName glyph, QRgb accent, std::function<void()> onTap)
{
    auto *tile = new DiscoverTile(DiscoverTile::Kind::quickEntry, label, {}, glyph, QColor::fromRgba(accent));
    // With the tile as context the action goes away together with it. onTap must hold a callable,
    // as an empty std::function throws when clicked.
    connect(tile, &QAbstractButton::clicked, tile, std::move(onTap));
    m_tiles.append(tile);
    return tile;
}
