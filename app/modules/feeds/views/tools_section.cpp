#include "modules/feeds/views/tools_section.h"

#include "config/routes.h"
#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/theme_watch.h"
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
        entry("语法检查", Icons::spellcheck, Routes::textCheck, Palette::tailwindIndigo500),
        entry("文本朗读", Icons::volume_up, Routes::ttsTextReader, Palette::sky500),
        entry("变格变位", Icons::analytics, Routes::morphologyAnalysis, Palette::emerald500),
        entry("重音查询", Icons::text_fields, Routes::stress, Palette::tailwindAmber500),
        entry("手写转换", Icons::draw, Routes::handwriting, Palette::tailwindPink500),
        entry("俄语地图", Icons::map, Routes::dialectMap, Palette::tailwindTeal500),
        entry("图书资源", Icons::menu_book, Routes::bookResources, Palette::violet500),
        entry("随身听", Icons::album, Routes::walkman, Palette::tailwindRed500),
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
