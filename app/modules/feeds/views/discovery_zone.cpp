/*
 * Builds the discovery area in one pass from a local table: a header line, then a two-column grid
 * of feature tiles. A click either pushes the tile's own page or, for an entry without a route,
 * changes the home tab. The table lives only as long as the constructor; afterwards the tiles and
 * the pointer list behind cards() remain, in table order.
 */
#include "modules/feeds/views/discovery_zone.h"

#include "config/routes.h"
#include "design/app_icon.h"
#include "design/palette.h"
#include "framework/container.h"
#include "global/services/home_tabs.h"
#include "modules/feeds/views/discover_tile.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace {
struct FeatureEntry {
    const char *title;
    const char *subtitle;
    IconName glyph;
    QRgb accent;
    QString route; ///< empty: the reading tab
};
} // namespace

DiscoveryZone::DiscoveryZone(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DiscoveryZone"));
    const FeatureEntry entries[] = {
        { "语法宝典", "系统掌握语法，提升语法水平", Icons::menu_book, Palette::tailwindIndigo500, Routes::grammar },
        { "听力训练", "沉浸式听写，提升听力水平", Icons::headphones, Palette::sky500, Routes::listeningTraining },
        { "俄语阅读", "双语精选，提升阅读能力", Icons::article, Palette::emerald500, QString() },
        { "俄语电台", "实时收听，磨耳朵", Icons::radio, Palette::tailwindAmber500, Routes::radio },
        { "阅读电子书", "导入自定义电子书，享受阅读乐趣", Icons::library_books, Palette::violet500,
            Routes::epubReader },
        { "单词游戏", "趣味游戏，轻松学单词", Icons::sports_esports, Palette::tailwindPink500, Routes::wordGames },
    };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(16);
    outer->addWidget(discoverHeader(QStringLiteral("探索更多"), QStringLiteral("全方位的语言提升")));
    auto *grid = new QGridLayout;
    grid->setSpacing(12);
    int i = 0;
    for (const FeatureEntry &entry : entries) {
        auto *card = new DiscoverTile(DiscoverTile::Kind::feature, QString::fromUtf8(entry.title),
                                      QString::fromUtf8(entry.subtitle), entry.glyph, QColor::fromRgba(entry.accent));
        // Copied because the table is gone once the constructor returns; a handler holding a
        // reference to the entry would read dead memory.
        const QString route = entry.route;
        connect(card, &QAbstractButton::clicked, card, [route] {
            if (!route.isEmpty()) {
                openDiscoverRoute(route);
            } else {
                HomeTabs::changeTab(1);
            }
        });
        // Fills row by row: i = 3 gives row 1, column 1, the right-hand card of the second row.
        grid->addWidget(card, i / 2, i % 2);
        m_cards.append(card);
        ++i;
    }
    // The cards were created without a parent; joining the installed layout gives them this widget
    // as parent.
    outer->addLayout(grid);
}
