/*
 * Paints and measures the discover tab's tiles, and supplies the header, card frame and navigation
 * call its sections share. A tile is one button class whose kind selects the fonts, the height and
 * the paint routine. Heights are worked out in heightAt from the same fonts that the painters use,
 * so the offsets in both places belong together and must be changed together. Hover and press only
 * alter how a tile is painted, and a theme change triggers a repaint, since colours are looked up
 * at that moment. The header and the card restyle themselves through lambdas run once at creation
 * and again on a theme change.
 */
#include "modules/feeds/views/discover_tile.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/box_shadow.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/palette.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/navigator.h"
#include "widgets/outside_text.h"
#include "widgets/rounded_panel.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
QFont uiFont(int px, QFont::Weight weight = QFont::Normal)
{
    return AppFont::font(px, weight);
}

// Sets the painter's font and pen and leaves them set, so a caller that draws more text afterwards
// has to choose its own.
void drawElided(QPainter &p, const QRectF &box, const QString &text, const QFont &font, const QColor &colour,
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    p.setFont(font);
    p.setPen(colour);
    TextPaint::drawElided(p, box, int(align), text);
}

int lineHeight(const QFont &font)
{
    return QFontMetrics(font).height();
}

// Splits the text over two lines by measured width, at any character and not only between words,
// which suits Chinese text. The height of the box is not read; the lines are placed by the font's
// own height.
void drawTwoLines(QPainter &p, const QRectF &box, const QString &text, const QFont &font, const QColor &colour)
{
    p.setFont(font);
    p.setPen(colour);
    const QFontMetricsF fm(font);
    QString first = text;
    int cut = int(text.size());
    // Shortens the first line one character at a time until it fits. If ten characters fit out of
    // fourteen, the last four go to the second line; if the whole text fits, the rest is empty and
    // no second line is drawn.
    while (cut > 0 && fm.horizontalAdvance(text.left(cut)) > box.width())
        --cut;
    first = text.left(cut);
    const QString rest = text.mid(cut);
    TextPaint::draw(
        p, QRectF(box.left(), box.top(), box.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, first);
    // What does not fit on the second line either is elided there.
    if (!rest.isEmpty())
        drawElided(p, QRectF(box.left(), box.top() + fm.height(), box.width(), fm.height()), rest, font, colour);
}

// The fonts of the tiles' texts, at the current text scale.
QFont titleFont(DiscoverTile::Kind kind)
{
    using Kind = DiscoverTile::Kind;
    return kind == Kind::quickEntry || kind == Kind::tool ? uiFont(13, QFont::Medium) : uiFont(15, QFont::Bold);
}

QFont subtitleFont(DiscoverTile::Kind kind)
{
    return uiFont(kind == DiscoverTile::Kind::store ? 12 : 11);
}

// A tool's name is a word or two: it stays on one line (its grid gives it the width).
constexpr int kToolTitleFlags = Qt::AlignHCenter | Qt::AlignTop;
// The badge of a tool is this wide; the name keeps this much room on each side.
constexpr int kToolBadge = 56;
constexpr int kToolTitlePadding = 4;

// A feature card's artwork sits in its lower right corner; its texts keep to the left of it and
// the subtitle wraps to a second line rather than running under it.
constexpr int kFeaturePadding = 12;
// The artwork starts this far in from the corner but is painted 74 wide, so its outer 12 are cut
// off by the card's clip.
constexpr int kFeatureArtwork = 62;
constexpr int kFeatureArtworkGap = 8;
constexpr int kSubtitleFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// The 2 stands for the card's inset of 1 on both sides. A tile 160 wide leaves 160 - 2 - 12 - 62 -
// 8 = 76 for the text. The floor of 1 keeps the wrapping width positive on very narrow tiles.
int featureTextWidth(int width)
{
    return std::max(1, width - 2 - kFeaturePadding - kFeatureArtwork - kFeatureArtworkGap);
}

// The height of the rectangle is merely a very large number, so that only the width limits the
// text and the result is its full wrapped height.
int wrappedHeight(const QFont &font, int width, const QString &text)
{
    return QFontMetrics(font).boundingRect(QRect(0, 0, width, 1 << 20), kSubtitleFlags, text).height();
}
} // namespace

DiscoverTile::DiscoverTile(Kind kind, QString title, QString subtitle, IconName glyph, QColor accent, QWidget *parent)
    : QAbstractButton(parent), m_kind(kind), m_title(std::move(title)), m_subtitle(std::move(subtitle)), m_glyph(glyph),
      m_accent(std::move(accent))
{
    setCursor(Qt::PointingHandCursor);
    // Tiles share their row's width and may shrink below their preferred width.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Feature cards share a row: one whose subtitle wraps makes its neighbour as high.
    if (m_kind == Kind::feature)
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setAccessibleName(m_title);
    // Only tools get their name as tooltip; other kinds pass an empty string.
    OutsideText::setToolTip(this, m_kind == Kind::tool ? m_title : QString());
    ThemeWatch::onThemeChanged(this, [this] { update(); });
}

void DiscoverTile::changeEvent(QEvent *event)
{
    // A new text scale reaches the tile as a new application font: its height follows its texts.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    // The base class still has to see the event, whatever its type.
    QAbstractButton::changeEvent(event);
}

// Each kind adds up its painted parts from top to bottom and keeps a minimum for small text. A
// quick entry with a title line of 18 needs 74 and stays at 76; with a line of 24 it grows to 80.
int DiscoverTile::heightAt(int width) const
{
    const int title = lineHeight(titleFont(m_kind));
    const int subtitle = lineHeight(subtitleFont(m_kind));
    switch (m_kind) {
    case Kind::quickEntry:
        return std::max(76, 56 + title);
    case Kind::mode:
        // In order: card inset, padding, badge, gap, title, gap, two subtitle lines and bottom
        // space. Both subtitle lines are reserved even if the text needs one, so mode tiles come
        // out equally high.
        return std::max(116, 1 + 14 + 36 + 8 + title + 2 + 2 * subtitle + 8);
    case Kind::store:
        return std::max(64, 8 + 8 + title + subtitle + 8);
    case Kind::feature: {
        // At least one line is counted, so an empty subtitle gives the same height as a short one.
        const int lines = std::max(subtitle, wrappedHeight(subtitleFont(m_kind), featureTextWidth(width), m_subtitle));
        return std::max(100, 1 + 12 + 28 + 8 + title + 2 + lines + 10);
    }
    case Kind::tool:
        return std::max(100, 70 + title + 8);
    }
    return 80;
}

// Pairs a nominal width for each kind with the height that its texts need at that width.
QSize DiscoverTile::sizeHint() const
{
    switch (m_kind) {
    case Kind::quickEntry:
        return { 72, heightAt(72) };
    case Kind::mode:
        return { 160, heightAt(160) };
    case Kind::store:
        return { 320, heightAt(320) };
    case Kind::feature:
        return { 160, heightAt(160) };
    case Kind::tool:
        return { 80, heightAt(80) };
    }
    return { 80, 80 };
}

QSize DiscoverTile::minimumSizeHint() const
{
    // Only the width may give way; the height stays that of the hint, so the texts are not cut. 56
    // is just the badge of a tool and leaves room for the 48 badge of a quick entry.
    return { m_kind == Kind::tool || m_kind == Kind::quickEntry ? 56 : 100, sizeHint().height() };
}

// The flag is kept for the painters of modes, stores and tools, which tint more strongly under the
// pointer; quick entries and features do not read it.
void DiscoverTile::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void DiscoverTile::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

QRectF DiscoverTile::titleRectTool() const
{
    // The badge ends at 62 and the name follows 8 below it. heightAt counts from the same 70.
    return QRectF(0, 70, width(), lineHeight(titleFont(m_kind)));
}

QString DiscoverTile::shownTitle() const
{
    return m_title;
}

int DiscoverTile::toolWidthNeeded() const
{
    // The name gets its padding on both sides: one 70 wide asks for 78, while one 40 wide comes to
    // 48 and the badge's 56 wins.
    const int name = QFontMetrics(titleFont(Kind::tool)).horizontalAdvance(m_title) + 2 * kToolTitlePadding;
    return std::max(kToolBadge, name);
}

void DiscoverTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool dark = DesignTokens::isDark();
    // Set before any painter runs, so the whole pressed tile fades. Painters that need their own
    // opacity multiply this value instead of replacing it.
    if (isDown())
        p.setOpacity(0.75);
    switch (m_kind) {
    case Kind::quickEntry:
        paintQuickEntry(p, dark);
        break;
    case Kind::mode:
        paintMode(p, dark);
        break;
    case Kind::store:
        paintStore(p, dark);
        break;
    case Kind::feature:
        paintFeature(p, dark);
        break;
    case Kind::tool:
        paintTool(p, dark);
        break;
    }
}

void DiscoverTile::paintQuickEntry(QPainter &p, bool dark)
{
    // The badge spans 4 to 52 and the title starts at 56, the offset that heightAt adds the title
    // line to.
    const QRectF badge(width() / 2.0 - 24, 4, 48, 48);
    QPainterPath shape;
    shape.addRoundedRect(badge, 16, 16);
    p.fillPath(shape, withOpacity(m_accent, dark ? 0.25 : 0.12));
    AppIcon::paint(p, m_glyph, badge.adjusted(12, 12, -12, -12), m_accent);
    const QFont font = titleFont(m_kind);
    drawElided(
        p, QRectF(0, 56, width(), lineHeight(font)), m_title, font, DesignTokens::mainText(dark), Qt::AlignCenter);
}

void DiscoverTile::paintMode(QPainter &p, bool dark)
{
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, 18, 18);
    p.fillPath(shape, withOpacity(m_accent, dark ? (m_hover ? 0.22 : 0.16) : (m_hover ? 0.11 : 0.07)));
    p.save();
    p.setClipPath(shape);
    // Multiplying keeps the pressed fade: a pressed tile draws the artwork at 0.75 * 0.12 = 0.09.
    // The save and restore around it confine both this and the clip to the artwork.
    p.setOpacity(p.opacity() * 0.12);
    // The large glyph reaches 10 past the right edge and 6 above the top, where the rounded clip
    // cuts it.
    AppIcon::paint(p, m_glyph, QRectF(box.right() - 60, box.top() - 6, 70, 70), m_accent);
    p.restore();
    const QRectF badge(box.left() + 14, box.top() + 14, 36, 36);
    QPainterPath badgeShape;
    badgeShape.addRoundedRect(badge, 12, 12);
    p.fillPath(badgeShape, m_accent);
    AppIcon::paint(p, m_glyph, badge.adjusted(8, 8, -8, -8), Qt::white);
    const QFont title = titleFont(m_kind);
    const QFont subtitle = subtitleFont(m_kind);
    // Comes to 1 + 14 + 36 + 8 = 59 from the top of the tile, the same sum as in heightAt.
    const qreal titleTop = badge.bottom() + 8;
    drawElided(p, QRectF(box.left() + 14, titleTop, box.width() - 28, lineHeight(title)), m_title, title,
        DesignTokens::mainText(dark));
    drawTwoLines(p,
        QRectF(box.left() + 14, titleTop + lineHeight(title) + 2, box.width() - 28, 2 * lineHeight(subtitle)),
        m_subtitle, subtitle, DesignTokens::secondaryText(dark));
}

void DiscoverTile::paintStore(QPainter &p, bool dark)
{
    const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
    if (m_hover) {
        QPainterPath hover;
        hover.addRoundedRect(box, 14, 14);
        p.fillPath(hover, withOpacity(m_accent, 0.06));
    }
    const QRectF badge(box.left() + 10, box.center().y() - 20, 40, 40);
    QPainterPath badgeShape;
    badgeShape.addRoundedRect(badge, 12, 12);
    p.fillPath(badgeShape, withOpacity(m_accent, dark ? 0.3 : 0.14));
    AppIcon::paint(p, m_glyph, badge.adjusted(9, 9, -9, -9), m_accent);
    TextStack lines;
    lines.add(m_title, titleFont(m_kind), DesignTokens::mainText(dark));
    lines.add(m_subtitle, subtitleFont(m_kind), DesignTokens::secondaryText(dark));
    // The block of two lines is centred on the badge's middle. Of the 120, 64 are the badge with
    // its margins and 56 lie on the right, where the chevron takes the last 30; a tile 320 wide
    // has a box of 312 and leaves 192 for text.
    lines.paint(p, QPointF(badge.right() + 14, box.center().y() - lines.height() / 2.0), box.width() - 120);
    AppIcon::paint(p, Icons::chevron_right, QRectF(box.right() - 30, box.center().y() - 10, 20, 20),
        DesignTokens::secondaryText(dark));
}

void DiscoverTile::paintFeature(QPainter &p, bool dark)
{
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, 18, 18);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, withOpacity(m_accent, dark ? 0.55 : 0.9));
    gradient.setColorAt(1, withOpacity(m_accent.darker(125), dark ? 0.55 : 0.9));
    p.fillPath(shape, gradient);
    p.save();
    p.setClipPath(shape);
    p.setOpacity(p.opacity() * 0.18);
    AppIcon::paint(p, m_glyph, QRectF(box.right() - kFeatureArtwork, box.bottom() - kFeatureArtwork, 74, 74), Qt::white);
    p.restore();
    const QRectF badge(box.left() + 12, box.top() + 12, 28, 28);
    QPainterPath badgeShape;
    badgeShape.addRoundedRect(badge, 9, 9);
    p.fillPath(badgeShape, Palette::withAlpha(Qt::white, 60));
    AppIcon::paint(p, m_glyph, badge.adjusted(5, 5, -5, -5), Qt::white);
    const QFont title = titleFont(m_kind);
    const QFont subtitle = subtitleFont(m_kind);
    // Must be the width that heightAt wraps with, or the subtitle could need more lines than the
    // tile has room for.
    const int textWidth = featureTextWidth(width());
    const int subtitleHeight = wrappedHeight(subtitle, textWidth, m_subtitle);
    // The texts are placed upwards from the bottom edge, so in a card stretched to its neighbour's
    // height they stay down and the spare room opens under the badge. The 9 and the box inset of 1
    // make the 10 at the end of heightAt's sum.
    const qreal subtitleTop = box.bottom() - 9 - subtitleHeight;
    const qreal titleTop = subtitleTop - 2 - lineHeight(title);
    drawElided(p, QRectF(box.left() + kFeaturePadding, titleTop, textWidth, lineHeight(title)), m_title, title, Qt::white);
    p.setFont(subtitle);
    p.setPen(Palette::withAlpha(Qt::white, 220));
    TextPaint::draw(p, QRectF(box.left() + kFeaturePadding, subtitleTop, textWidth, subtitleHeight), kSubtitleFlags,
        m_subtitle);
}

void DiscoverTile::paintTool(QPainter &p, bool dark)
{
    // Centred in whatever width the grid gives, so badge and name share one axis.
    const QRectF tile(width() / 2.0 - kToolBadge / 2.0, 6, kToolBadge, kToolBadge);
    QPainterPath shape;
    shape.addRoundedRect(tile, 18, 18);
    p.fillPath(shape, withOpacity(m_accent, dark ? (m_hover ? 0.32 : 0.24) : (m_hover ? 0.18 : 0.12)));
    AppIcon::paint(p, m_glyph, tile.adjusted(15, 15, -15, -15), m_accent);
    drawElided(p, titleRectTool(), m_title, titleFont(m_kind), DesignTokens::mainText(dark), Qt::Alignment(kToolTitleFlags));
}

QWidget *discoverHeader(const QString &title, const QString &tagline)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->setSpacing(10);
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("discoverHeaderTitle"));
    auto *rule = new QWidget;
    rule->setFixedSize(2, 14);
    auto *taglineLabel = new QLabel(tagline);
    // The lambda holds plain pointers to widgets that the layout makes children of the row; they
    // are valid as long as the row keeps them. Fonts are set again together with the colours.
    auto restyle = [titleLabel, rule, taglineLabel] {
        const bool dark = DesignTokens::isDark();
        AppFont::setScaledFont(titleLabel, uiFont(20, QFont::ExtraBold), 20);
        titleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(DesignTokens::mainText(dark).name()));
        rule->setStyleSheet(QStringLiteral("background: %1; border-radius: 1px;").arg(DividerLine::css(dark)));
        AppFont::setScaledFont(taglineLabel, uiFont(13), 13);
        taglineLabel->setStyleSheet(QStringLiteral("color: %1;").arg(DesignTokens::secondaryText(dark).name()));
    };
    restyle();
    ThemeWatch::onThemeChanged(row, restyle);
    layout->addWidget(titleLabel);
    layout->addWidget(rule);
    layout->addWidget(taglineLabel);
    // Takes up the spare width, so title, rule and tagline stay together on the left.
    layout->addStretch(1);
    return row;
}

QWidget *discoverCard(QWidget *content, const QMargins &padding)
{
    auto *card = new RoundedPanel;
    card->setOuterMargins(QMargins(2, 2, 2, 6));
    auto *layout = new QVBoxLayout(card);
    // Adds the panel's outer margins to the caller's padding, so the padding counts from the
    // visible edge and not from the shadow strip. The announcement panel's 0, 6, 0, 6 becomes 2,
    // 8, 2, 12.
    layout->setContentsMargins(padding + QMargins(2, 2, 2, 6));
    layout->addWidget(content);
    // Fill, border and shadow all depend on the theme, so the whole style is put together afresh
    // each time.
    auto restyle = [card] {
        const bool dark = DesignTokens::isDark();
        RoundedPanel::Style style;
        style.fill = dark ? Palette::withAlpha(Palette::slate800, 200) : Palette::withAlpha(Qt::white, 235);
        style.border = DesignTokens::cardBorder(dark);
        style.borderWidth = 1;
        style.radius = 24;
        style.shadows = DesignTokens::getDynamicShadow(dark, BoxShadowType::light);
        card->setPanelStyle(style);
    };
    restyle();
    ThemeWatch::onThemeChanged(card, restyle);
    return card;
}

void openDiscoverRoute(const QString &route)
{
    // Navigation is a task that the click handler does not wait for; the route is part of the
    // task's name, which tells one tap's task from another's.
    fw::fireAndForget(fw::Navigator::instance().toNamed(route), QStringLiteral("discover ") + route);
}
