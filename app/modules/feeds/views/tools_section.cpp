#include "modules/feeds/views/tools_section.h"

#include "config/routes.h"
#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "modules/feeds/views/discover_palette.h"
#include "modules/feeds/views/discover_tile.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QVariantMap entry(const char *title, IconName glyph, const QString &route, QRgb colour)
{
    return {{QStringLiteral("title"), QString::fromUtf8(title)},
            {QStringLiteral("icon"), QVariant::fromValue(glyph)},
            {QStringLiteral("route"), route},
            {QStringLiteral("color"), QColor::fromRgba(colour)}};
}
} // namespace

const QList<QVariantMap> &ToolsSection::entries()
{
    static const QList<QVariantMap> list{
        entry("语法检查", Icons::spellcheck, Routes::textCheck, DiscoverPalette::indigo),
        entry("文本朗读", Icons::volume_up, Routes::ttsTextReader, DiscoverPalette::sky),
        entry("变格变位", Icons::analytics, Routes::morphologyAnalysis, DiscoverPalette::emerald),
        entry("重音查询", Icons::text_fields, Routes::stress, DiscoverPalette::amber),
        entry("手写转换", Icons::draw, Routes::handwriting, DiscoverPalette::pink),
        entry("俄语地图", Icons::map, Routes::dialectMap, DiscoverPalette::teal),
        entry("图书资源", Icons::menu_book, Routes::bookResources, DiscoverPalette::violet),
        entry("随身听", Icons::album, Routes::walkman, DiscoverPalette::red),
    };
    return list;
}

ToolsSection::ToolsSection(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ToolsSection"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(16);
    auto *heading = new QLabel(QStringLiteral("智能工具箱"));
    QFont font = AppFont::font(AppFont::basePixelSize);
    font.setWeight(QFont::ExtraBold);
    AppFont::setScaledFont(heading, font, 20);
    auto restyle = [heading] {
        heading->setStyleSheet(QStringLiteral("color: %1; padding-left: 4px;")
                                   .arg(DesignTokens::mainText(DesignTokens::isDark()).name()));
    };
    restyle();
    ThemeWatch::onThemeChanged(heading, restyle);
    outer->addWidget(heading);

    auto *body = new QWidget;
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(24);
    const auto &list = entries();
    for (int i = 0; i < list.size(); ++i) {
        grid->addWidget(_buildSimpleToolItem(list[i]), i / 4, i % 4);
        grid->setColumnStretch(i % 4, 1);
    }
    outer->addWidget(discoverCard(body, QMargins(12, 16, 12, 16)));
}

DiscoverTile *ToolsSection::_buildSimpleToolItem(const QVariantMap &entry)
{
    auto *cell = new DiscoverTile(DiscoverTile::Kind::tool, entry.value(QStringLiteral("title")).toString(), {},
                                  entry.value(QStringLiteral("icon")).value<IconName>(),
                                  entry.value(QStringLiteral("color")).value<QColor>());
    const QString route = entry.value(QStringLiteral("route")).toString();
    connect(cell, &QAbstractButton::clicked, cell, [route] { openDiscoverRoute(route); });
    m_cells.append(cell);
    return cell;
}
