/*
 * Lays the services out as a grid of tappable tiles and reports a tap by the service's id. The
 * grid picks one set of sizes from the screen class and builds a tile per service, handing each a
 * copy of the callback. A tile mixes a real title label with a hand-painted icon box and dot, so
 * its layout reserves empty space that its paintEvent fills. On a theme change the tiles recolour
 * their own titles, while the grid recolours its header and repaints its panel.
 */
#include "modules/mine/views/feature_services_grid.h"

#include "design/app_icon.h"
#include "design/box_shadow.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "modules/mine/views/accent_card_painter.h"
#include "utils/screen_utils.h"
#include "widgets/outside_text.h"
#include "widgets/settings/mine_palette.h"
#include "widgets/settings/settings_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Pixel sizes filled by position in featureGridSizes. The fields are all ints, so reordering them
// without reordering both value lists still compiles but mixes up the sizes.
struct FeatureGridSizes {
    int margin, inner, around, box, radius, icon, iconGap, title, dotGap, dot;
};

FeatureGridSizes featureGridSizes(bool large)
{
    if (large)
        return { 32, 24, 8, 52, 14, 26, 10, 12, 6, 4 };
    return { 24, 16, 6, 44, 12, 22, 8, 10, 4, 3 };
}

/// One tile: the tinted icon box, the title and a small dot, all in the tile's colour.
class FeatureServiceTile : public QWidget {
public:
    FeatureServiceTile(
        const FeatureService &service, const FeatureGridSizes &sizes, std::function<void(const QString &)> onTap)
        : m_service(service), m_sizes(sizes), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("featureTile_") + service.id);
        setCursor(Qt::PointingHandCursor);
        OutsideText::setToolTip(this, service.title);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(sizes.around, sizes.around + 4, sizes.around, sizes.around);
        column->setSpacing(0);
        // Keeps room for the icon box, which is painted and not a child widget. On a large screen
        // the box spans y 12 to 64 and the title starts at 74.
        column->addSpacing(sizes.box + sizes.iconGap);
        title = settingsui::label(service.title, settingsui::font(sizes.title + 2, QFont::DemiBold),
            MinePalette::tileTitle(DesignTokens::isDark()), nullptr, true);
        title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // Two lines at most, with 2 px of slack, so a long title cannot stretch its row further.
        title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
        column->addWidget(title);
        column->addSpacing(sizes.dotGap + sizes.dot);
        ThemeWatch::onThemeChanged(
            this, [this] { settingsui::setLabelColour(title, MinePalette::tileTitle(DesignTokens::isDark())); });
    }
    QLabel *title = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = m_service.color;
        // The top offset must equal the layout's top margin, `around + 4`, or the box slides out
        // of the space reserved for it.
        const QRectF box(width() / 2.0 - m_sizes.box / 2.0, m_sizes.around + 4, m_sizes.box, m_sizes.box);
        BoxShadowPainter::paint(p, box, m_sizes.radius, { BoxShadow{ withOpacity(c, 0.15), 8, QPointF(0, 3), 0 } });
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, withOpacity(c, 0.15));
        fill.setColorAt(1, withOpacity(c, 0.08));
        QPainterPath shape;
        shape.addRoundedRect(box, m_sizes.radius, m_sizes.radius);
        p.fillPath(shape, fill);
        p.setPen(QPen(withOpacity(c, 0.25), 1));
        p.drawPath(shape);
        const IconName glyph = Icons::find(m_service.icon);
        // A service whose icon name is not found still shows its tinted box, just without a glyph.
        if (!glyph.isNull())
            AppIcon::paint(p, glyph,
                QRectF(box.center().x() - m_sizes.icon / 2.0, box.center().y() - m_sizes.icon / 2.0, m_sizes.icon,
                    m_sizes.icon),
                c);
        // Follows the title's real bottom edge, so the dot sits right below the text block whether
        // it takes one line or two.
        const qreal dotY = title->geometry().bottom() + m_sizes.dotGap + m_sizes.dot / 2.0;
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(c, 0.7));
        p.drawEllipse(QPointF(width() / 2.0, dotY), m_sizes.dot / 2.0, m_sizes.dot / 2.0);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Counts as a tap only if the left button is let go inside the tile; an empty callback is
        // skipped.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap(m_service.id);
    }

private:
    FeatureService m_service;
    // Held by value, since the constructor is handed a temporary that is gone once the tile is
    // built.
    FeatureGridSizes m_sizes;
    std::function<void(const QString &)> m_onTap;
};

} // namespace

FeatureServicesGrid::FeatureServicesGrid(
    QList<FeatureService> services, std::function<void(const QString &)> onServiceTap, QWidget *parent)
    : QWidget(parent), m_services(std::move(services)), m_onServiceTap(std::move(onServiceTap))
{
    setObjectName(QStringLiteral("FeatureServicesGrid"));
    // Read once at construction; the tiles keep these sizes for their lifetime.
    const bool large = ScreenUtils::instance().isLargeScreen();
    const FeatureGridSizes sizes = featureGridSizes(large);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(sizes.inner, sizes.inner, sizes.inner, sizes.inner - 4);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *bar = new QWidget;
    bar->setFixedSize(4, 20);
    // paintEvent passes this same name to paintAccentCard, so both strings have to change
    // together.
    bar->setObjectName(QStringLiteral("featureGridAccent"));
    header->addWidget(bar);
    auto *title = settingsui::label(QStringLiteral("功能服务"), settingsui::font(17, QFont::ExtraBold),
        MinePalette::gridTitle(DesignTokens::isDark()));
    title->setObjectName(QStringLiteral("featureGridTitle"));
    header->addWidget(title, 1);
    column->addLayout(header);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    // Fills row by row: with four columns, index 5 goes to row 1, column 1.
    for (int i = 0; i < m_services.size(); ++i)
        grid->addWidget(_buildServiceItem(m_services[i], large), i / columns, i % columns);
    column->addLayout(grid);
    // The header title needs its colour set again, while the panel reads its colours at paint time
    // and only needs the repaint.
    ThemeWatch::onThemeChanged(this, [this, title] {
        settingsui::setLabelColour(title, MinePalette::gridTitle(DesignTokens::isDark()));
        update();
    });
}

// Copies the callback before moving it into the tile, so the member stays intact for the tiles
// that follow.
QWidget *FeatureServicesGrid::_buildServiceItem(const FeatureService &service, bool large)
{
    std::function<void(const QString &)> onTap = m_onServiceTap;
    return new FeatureServiceTile(service, featureGridSizes(large), std::move(onTap));
}

// Relies on the object name the tile gives itself. Should two services share an id, a single one
// of their tiles is returned.
QWidget *FeatureServicesGrid::tile(const QString &id) const
{
    return findChild<QWidget *>(QStringLiteral("featureTile_") + id);
}

void FeatureServicesGrid::paintEvent(QPaintEvent *)
{
    const bool dark = DesignTokens::isDark();
    MineCardPaint::paintAccentCard(*this, MinePalette::gridFill(dark), MinePalette::gridOutline(dark), QStringLiteral("featureGridAccent"));
}
