/*
 * Shows the tools as a grid whose number of columns follows the room available. The constructor
 * turns the entries into tiles, which at first only land in m_cells; arrange() then places them,
 * weighing the widest name against the width of the body. It runs again when the body is resized
 * or changes font and when the text scale changes, and leaves the grid alone if the column count
 * stays the same.
 */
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

#include <algorithm>
#include <climits>

namespace {
constexpr int kMaxColumns = 4;
constexpr int kSpacing = 16;

// These keys are read back by name in _buildSimpleToolItem(). A misspelt one still compiles and
// yields an empty title or route, so both places must change together.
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
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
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
    // The colour is written into the style sheet as a fixed value, so the same code runs now and
    // again at each theme change.
    auto restyle = [heading] {
        heading->setStyleSheet(QStringLiteral("color: %1; padding-left: 4px;")
                                   .arg(DesignTokens::mainText(DesignTokens::isDark()).name()));
    };
    restyle();
    ThemeWatch::onThemeChanged(heading, restyle);
    outer->addWidget(heading);

    m_body = new QWidget;
    m_grid = new QGridLayout(m_body);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(kSpacing);
    m_grid->setVerticalSpacing(24);
    // All tiles must exist before arrange() runs: one added later would stay out of the grid for
    // as long as the column count did not change.
    for (const QVariantMap &entry : entries())
        _buildSimpleToolItem(entry);
    arrange();
    // The body is watched rather than this widget because the card's padding lies between them,
    // and the columns have to fit the body's own width.
    m_body->installEventFilter(this);
    ThemeWatch::onTextScaleChanged(this, [this] { arrange(); });
    outer->addWidget(discoverCard(m_body, QMargins(12, 16, 12, 16)));
}

bool ToolsSection::eventFilter(QObject *watched, QEvent *event)
{
    // A new text scale reaches the grid as a font change of the whole tree.
    if (watched == m_body && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        arrange();
    // The event goes on to the body as usual. At a resize the body already has its new size, so
    // arrange() could read it above.
    return QWidget::eventFilter(watched, event);
}

void ToolsSection::arrange()
{
    // The widest name sets the width needed for every column, since the columns share the room
    // equally.
    int needed = 0;
    for (const DiscoverTile *cell : std::as_const(m_cells))
        needed = std::max(needed, cell->toolWidthNeeded());
    // Before the first layout the grid has no width of its own yet: four to a row, as wide.
    const int width = m_body->width() > 0 && m_body->testAttribute(Qt::WA_Resized) ? m_body->width() : INT_MAX / 4;
    int columns = kMaxColumns;
    // With 80 needed and 320 available, four columns take 4 * 80 + 3 * 16 = 368 and three take
    // 272, so three are used. A single column is accepted even if it is too narrow.
    while (columns > 1 && columns * needed + (columns - 1) * kSpacing > width)
        --columns;
    // Also keeps a resize that follows from the new arrangement from rebuilding the grid again.
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Taking a tile out of the layout neither deletes it nor changes its parent.
    for (DiscoverTile *cell : std::as_const(m_cells))
        m_grid->removeWidget(cell);
    // Goes over all four columns because the grid remembers old stretches: after a change from
    // four to three, the empty last column would otherwise still claim its share.
    for (int column = 0; column < kMaxColumns; ++column)
        m_grid->setColumnStretch(column, column < columns ? 1 : 0);
    // With three columns the eighth tile, i = 7, lands in row 2, column 1.
    for (int i = 0; i < m_cells.size(); ++i)
        m_grid->addWidget(m_cells[i], i / columns, i % columns);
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
