/*
 * Builds the cards, tiles, bars and badges of a statistics view and fades them in. The glass card
 * paints a blurred copy of what lies behind it under a translucent fill, and other builders put
 * their content into that card or into plain panels. Outer margins reserve room for shadows inside
 * the widget, so they have to be part of both the panel's style and the layout's margins.
 * FadeInAnimation keeps its state by key rather than by widget, so a widget rebuilt during the
 * fade continues it.
 */
#include "modules/statistics/views/statistics_cards.h"

#include "design/app_font.h"
#include "design/box_shadow.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "modules/statistics/views/statistics_palette.h"
#include "widgets/backdrop_blur.h"
#include "widgets/elided_text.h"
#include "widgets/glyph_icon.h"
#include "widgets/outside_text.h"

#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

/// Room left around a glass card's box for its shadow (8 px down, blur 24); the faint shadow
/// fades out within it.
const QMargins glassOuter(8, 4, 8, 14);

QList<BoxShadow> glassShadows(bool dark)
{
    return { BoxShadow{ StatisticsPalette::glassShadow(dark), 24, QPointF(0, 8), 0 } };
}

/// A rounded square tinted with `colour` (gradient and border in the colour) holding its icon.
QWidget *iconTile(IconName icon, const QColor &colour, int side, int iconSize)
{
    // The corner radius follows the size at a quarter of the side: 11 for a tile of 44.
    auto *tile = PlainUi::panel(RoundedPanel::diagonalGradient({ StatisticsPalette::withAlpha(colour, 0.22),
                                    StatisticsPalette::withAlpha(colour, 0.08) }),
        side / 4.0, QBoxLayout::LeftToRight, QMargins(), 0, StatisticsPalette::withAlpha(colour, 0.3), 1);
    tile->setFixedSize(side, side);
    PlainUi::boxOf(tile)->addWidget(new GlyphIcon(icon, iconSize, colour), 0, Qt::AlignCenter);
    return tile;
}

/// Draws the child at the animation's opacity, lowered by what is left of the rise.
class FadeRiseEffect : public QGraphicsEffect {
public:
    explicit FadeRiseEffect(QObject *parent) : QGraphicsEffect(parent) { }
    // Repaints the widget through the effect; until the first call the progress is 0 and the
    // widget is invisible.
    void setProgress(qreal v)
    {
        m_progress = v;
        update();
    }
    qreal progress() const { return m_progress; }

protected:
    // Adds room below, because the picture is drawn up to `rise` lower than its final place;
    // without it the lower edge would be cut off during the movement.
    QRectF boundingRectFor(const QRectF &rect) const override { return rect.adjusted(0, 0, 0, FadeInAnimation::rise); }
    void draw(QPainter *painter) override
    {
        QPoint offset;
        // The widget is rendered to a pixmap first, so overlapping children fade as one picture
        // rather than each on its own.
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
        painter->save();
        // Multiplies instead of replacing, so an opacity already set on the painter is kept.
        painter->setOpacity(painter->opacity() * m_progress);
        // At progress 0.25 the picture still lies three quarters of `rise` too low; at 1 it is in
        // place.
        painter->drawPixmap(offset + QPointF(0, (1 - m_progress) * FadeInAnimation::rise), pixmap);
        painter->restore();
    }

private:
    qreal m_progress = 0;
};

} // namespace

// Starts with the arrow cursor, as a card without a tap action should not look clickable;
// buildGlassCard changes it when there is one.
StatisticsGlassCard::StatisticsGlassCard(bool dark, QWidget *parent)
    : PlainUi::TapPanel(parent), m_dark(dark), m_backdrop(new BackdropBlur(this, blurSigma))
{
    setCursor(Qt::ArrowCursor);
    // The blurred picture depends on what lies behind the card, so the card has to repaint when
    // that picture is out of date.
    connect(m_backdrop, &BackdropBlur::stale, this, qOverload<>(&QWidget::update));
    RoundedPanel::Style style;
    style.fill = StatisticsPalette::glassFill(dark);
    style.radius = radius;
    style.border = StatisticsPalette::glassBorder(dark);
    style.borderWidth = borderWidth;
    style.shadows = glassShadows(dark);
    setPanelStyle(style);
    setOuterMargins(glassOuter);
}

int StatisticsGlassCard::blurCount() const
{
    return m_backdrop->blurCount();
}

// Paints from back to front: shadow, blurred backdrop, fill, sheen, border. The order matters, as
// fill and sheen are translucent and tint what is already there.
void StatisticsGlassCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    // Nothing is left to draw when the widget is no larger than its outer margins.
    if (box.isEmpty())
        return;
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    // The shadow lies outside the box only: under the translucent fill it would darken the glass.
    {
        p.save();
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        p.setClipPath(outside.subtracted(shape));
        BoxShadowPainter::paint(p, box, radius, panelStyle().shadows);
        p.restore();
    }
    p.save();
    p.setClipPath(shape);
    // Asks for whole pixels around the box. If no picture is available, the card shows just its
    // translucent fill.
    const QImage &behind = m_backdrop->image(box.toAlignedRect());
    if (!behind.isNull())
        p.drawImage(box.topLeft(), behind);
    p.fillPath(shape, panelStyle().fill);
    QLinearGradient sheen(box.topLeft(), box.bottomRight());
    sheen.setColorAt(0, StatisticsPalette::glassSheen(m_dark));
    // Fades to the same colour at zero opacity, reached halfway along the diagonal, so the light
    // corner runs out without a change of hue.
    sheen.setColorAt(0.5, StatisticsPalette::withAlpha(StatisticsPalette::glassSheen(m_dark), 0));
    p.fillPath(shape, sheen);
    // Drops the clip, which would otherwise trim the border's smooth outer edge.
    p.restore();
    const qreal half = borderWidth / 2;
    p.setPen(QPen(panelStyle().border, borderWidth));
    p.setBrush(Qt::NoBrush);
    // The stroke is centred on its path, so the path moves in by half the border's width, and the
    // radius shrinks by as much to stay parallel to the card's outline.
    p.drawRoundedRect(box.adjusted(half, half, -half, -half), radius - half, radius - half);
}

// Out-of-range fractions are clamped, so 1.3 shows a full bar and a negative value an empty one.
StatisticsFractionBar::StatisticsFractionBar(double fraction, const QColor &colour, QWidget *parent)
    : QWidget(parent), m_fraction(std::clamp(fraction, 0.0, 1.0)), m_colour(colour)
{
    setObjectName(QStringLiteral("fractionBar"));
    setFixedHeight(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StatisticsFractionBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Without a track set by setTrack(), the bar's own colour at 12% serves as the track.
    p.setBrush(m_track.value_or(StatisticsPalette::withAlpha(m_colour, 0.12)));
    p.drawRoundedRect(QRectF(rect()), 4, 4);
    // An empty bar shows its track only.
    if (m_fraction <= 0)
        return;
    // A fraction of 0.25 on a bar 200 px wide fills 50 px. The gradient below spans this filled
    // part, not the whole bar, so its faded end is at the current value.
    const QRectF fill(0, 0, width() * m_fraction, height());
    if (m_fadeTo < 1) {
        QLinearGradient gradient(fill.topLeft(), fill.topRight());
        gradient.setColorAt(0, m_colour);
        gradient.setColorAt(1, StatisticsPalette::withAlpha(m_colour, m_fadeTo));
        p.setBrush(gradient);
    } else {
        p.setBrush(m_colour);
    }
    p.drawRoundedRect(fill, 4, 4);
}

void StatisticsFractionBar::setTrack(const QColor &track)
{
    m_track = track;
    update();
}

// The opacity at the filled part's right end; 1 gives a solid fill.
void StatisticsFractionBar::setFadeTo(qreal opacity)
{
    m_fadeTo = std::clamp(opacity, 0.0, 1.0);
    update();
}

// Becomes the parent of the badges and keeps plain pointers to them, so a badge must not be
// deleted on its own while the grid can still be resized. The badges are placed by resizeEvent
// instead of a layout.
StatisticsAchievementGrid::StatisticsAchievementGrid(const QList<QWidget *> &badges, QWidget *parent)
    : QWidget(parent), m_badges(badges)
{
    setObjectName(QStringLiteral("achievementGrid"));
    for (QWidget *b : badges)
        b->setParent(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Tells the surrounding layout that the height depends on the width; without it
    // heightForWidth() would not be asked.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Only the gaps between columns are subtracted: two columns lose one gap, a single column none.
double StatisticsAchievementGrid::cellWidth(int width)
{
    const int columns = columnsFor(width);
    return double(width - (columns - 1) * spacing) / columns;
}

int StatisticsAchievementGrid::heightForWidth(int width) const
{
    const int columns = columnsFor(width);
    // Rounds up so that a partly filled last row counts: five badges in two columns give (5 + 1) /
    // 2 = 3 rows.
    const int rows = (int(m_badges.size()) + columns - 1) / columns;
    // Cut to whole pixels exactly as in resizeEvent; if the two differed, the rows would not fit
    // the height reported here.
    const int cellHeight = int(cellWidth(width) / cellRatio);
    // With no badges there are no rows, and the lower limit keeps the gap count from becoming
    // negative, so the height is 0.
    return rows * cellHeight + std::max(0, rows - 1) * spacing;
}

QSize StatisticsAchievementGrid::sizeHint() const
{
    return { twoColumnsFrom, heightForWidth(twoColumnsFrom) };
}

// Places the badges row by row from the left. In two columns, index 3 lands in column 1 of row 1,
// both counted from zero.
void StatisticsAchievementGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int columns = columnsFor(width());
    const double cell = cellWidth(width());
    const int cellHeight = int(cell / cellRatio);
    for (int i = 0; i < m_badges.size(); ++i) {
        const int column = i % columns;
        const int row = i / columns;
        // The column's x is computed from the unrounded cell width and cut only at the end, so
        // rounding errors do not add up across the columns.
        m_badges[i]->setGeometry(int(column * (cell + spacing)), row * (cellHeight + spacing), int(cell), cellHeight);
    }
    // The first layout pass may have given a height meant for another width, so the layout is
    // asked again. The test stops this once the height fits; an unconditional call would request a
    // new pass on every resize.
    if (height() != heightForWidth(width()))
        updateGeometry();
}

namespace StatisticsCards {

StatisticsGlassCard *buildGlassCard(bool dark, int padding, int spacing, std::function<void()> onTap)
{
    auto *card = new StatisticsGlassCard(dark);
    auto *layout = new QBoxLayout(QBoxLayout::TopToBottom, card);
    // The padding counts from the visible box, so the shadow's room is added to it: a padding of
    // 16 gives 24 left, 20 top, 24 right and 30 bottom.
    layout->setContentsMargins(QMargins(padding, padding, padding, padding) + glassOuter);
    layout->setSpacing(spacing);
    // Tested before the callback is moved away; cards without one keep the arrow cursor.
    if (onTap) {
        card->onTap = std::move(onTap);
        card->setCursor(Qt::PointingHandCursor);
    }
    return card;
}

// The label takes all spare width, which keeps the bar and icon together at the left.
QWidget *buildSectionTitle(bool dark, const QString &title, IconName icon)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("sectionTitle"));
    auto *h = PlainUi::hbox(row, 8);
    auto *bar = PlainUi::panel(RoundedPanel::diagonalGradient({ DesignTokens::primary(), DesignTokens::secondary() }),
        2, QBoxLayout::LeftToRight);
    bar->setObjectName(QStringLiteral("sectionAccentBar"));
    bar->setFixedSize(4, 20);
    h->addWidget(bar);
    h->addWidget(new GlyphIcon(icon, 20, DesignTokens::primary()));
    h->addWidget(PlainUi::label(title, 17, QFont::Bold, DesignTokens::mainText(dark)), 1);
    return row;
}

// The title is the first item of the card's box layout; content added to the same layout follows
// beneath it.
StatisticsGlassCard *buildSectionCard(bool dark, IconName icon, const QString &title)
{
    StatisticsGlassCard *card = buildGlassCard(dark);
    PlainUi::boxOf(card)->addWidget(buildSectionTitle(dark, title, icon));
    return card;
}

// Takes over `row` and shows it under the title line. The decorations are not in the layout, so
// they affect neither the card's size nor the position of its content.
QWidget *buildHeaderSummaryCard(QWidget *row)
{
    const QColor white = StatisticsPalette::white();
    auto *card = PlainUi::panel(RoundedPanel::diagonalGradient({ DesignTokens::primary(), DesignTokens::secondary() }),
        32, QBoxLayout::TopToBottom, QMargins(20, 22, 20, 22) + glassOuter, 18);
    card->setObjectName(QStringLiteral("headerSummaryCard"));
    // Adds the shadow to a copy of the style made by panel(), which keeps the gradient and the
    // radius.
    RoundedPanel::Style style = card->panelStyle();
    style.shadows = { BoxShadow{ StatisticsPalette::withAlpha(DesignTokens::primary(), 0.3), 24, QPointF(0, 8), 0 } };
    card->setPanelStyle(style);
    card->setOuterMargins(glassOuter);

    // Behind the content: a large faint auto-graph icon over the top-right corner and a faint
    // white circle over the bottom-left one, both clipped to the card.
    auto *decor = new QWidget(card);
    decor->setObjectName(QStringLiteral("headerDecorations"));
    // Covers the whole box, so it must let mouse events through.
    decor->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *graph = new GlyphIcon(Icons::auto_graph, 120, StatisticsPalette::withAlpha(white, 0.12), decor);
    auto *circle = PlainUi::panel(StatisticsPalette::withAlpha(white, 0.08), 60, QBoxLayout::LeftToRight);
    circle->setParent(decor);
    circle->setFixedSize(120, 120);
    // Keeps the decorations fitted to the card, whose size is known only once the layout has run.
    // It belongs to the card and is deleted with it.
    class Placer : public QObject {
    public:
        Placer(RoundedPanel *card, QWidget *decor, QWidget *graph, QWidget *circle)
            : QObject(card), m_card(card), m_decor(decor), m_graph(graph), m_circle(circle)
        {
            card->installEventFilter(this);
        }
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
                const QRect box = m_card->boxRect().toAlignedRect();
                m_decor->setGeometry(box);
                QPainterPath shape;
                shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(box.size())), 32, 32);
                // The mask is in the decoration's own coordinates, so its shape starts at 0, 0. It
                // also cuts the two child shapes, and its radius of 32 has to match the card's.
                m_decor->setMask(QRegion(shape.toFillPolygon().toPolygon()));
                // Placed partly outside on purpose of the mask: the 120 px icon starts 90 px
                // before the right edge and 30 px above the top, and the circle reaches 40 px past
                // the left edge and 50 px past the bottom.
                m_graph->move(box.width() - 90, -30);
                m_circle->move(-40, box.height() - 70);
                // Puts the decorations behind the card's content, which is added to the card after
                // them.
                m_decor->lower();
            }
            return false;
        }

    private:
        RoundedPanel *m_card;
        QWidget *m_decor, *m_graph, *m_circle;
    };
    new Placer(card, decor, graph, circle);

    auto *top = PlainUi::hbox(nullptr, 12);
    auto *titles = PlainUi::vbox(nullptr, 4);
    QLabel *title = PlainUi::label(QStringLiteral("学习概览"), 24, QFont::Bold, white);
    title->setObjectName(QStringLiteral("headerTitle"));
    titles->addWidget(title);
    QLabel *subtitle = PlainUi::label(
        QStringLiteral("坚持学习，遇见更好的自己"), 13, QFont::Normal, StatisticsPalette::withAlpha(white, 0.8));
    subtitle->setObjectName(QStringLiteral("headerSubtitle"));
    titles->addWidget(subtitle);
    top->addLayout(titles, 1);
    auto *tile = PlainUi::panel(StatisticsPalette::withAlpha(white, 0.2), 14, QBoxLayout::LeftToRight);
    tile->setObjectName(QStringLiteral("headerAnalyticsTile"));
    tile->setFixedSize(48, 48);
    PlainUi::boxOf(tile)->addWidget(new GlyphIcon(Icons::analytics, 28, white), 0, Qt::AlignCenter);
    top->addWidget(tile, 0, Qt::AlignTop);
    PlainUi::boxOf(card)->addLayout(top);
    PlainUi::boxOf(card)->addWidget(row);
    return card;
}

// Value and unit are escaped, so a "<" in them shows as text. The two-argument arg() fills both
// places in one pass, which keeps a "%1" inside a value from being replaced.
QWidget *buildStatItem(
    bool dark, IconName icon, const QColor &colour, const QString &label, const QString &unit, const QString &value)
{
    auto *item = new QWidget;
    item->setObjectName(QStringLiteral("statItem"));
    auto *v = PlainUi::vbox(item, 6);
    QWidget *tile = iconTile(icon, colour, 44, 24);
    tile->setObjectName(QStringLiteral("statIconTile"));
    v->addWidget(tile, 0, Qt::AlignHCenter);
    // One rich line puts the unit on the value's baseline; both texts are the app's own.
    QString line = QStringLiteral("<span style=\"font-size:22px; font-weight:800; color:%1\">%2</span>")
                       .arg(colour.name(), value.toHtmlEscaped());
    if (!unit.isEmpty())
        line += QStringLiteral("<span style=\"font-size:13px; color:%1\"> %2</span>")
                    .arg(DesignTokens::secondaryText(dark).name(), unit.toHtmlEscaped());
    auto *figure = new QLabel(line);
    figure->setObjectName(QStringLiteral("statValue"));
    OutsideText::useAppMarkup(figure);
    figure->setFont(AppFont::font(22, QFont::Black));
    figure->setAlignment(Qt::AlignCenter);
    // Keeps the figure readable without its markup: value "12" and unit "h" are stored as "12 h".
    figure->setProperty("plainText", unit.isEmpty() ? value : value + QLatin1Char(' ') + unit);
    v->addWidget(figure);
    QLabel *caption = PlainUi::label(label, 12, QFont::Normal, DesignTokens::secondaryText(dark), Qt::AlignCenter);
    caption->setObjectName(QStringLiteral("statLabel"));
    v->addWidget(caption);
    return item;
}

IconName _getIconFromName(const QString &name)
{
    // Built once, on the first call. Names must match exactly; any other name, an empty one
    // included, gets the emoji_events icon.
    static const QHash<QString, IconName> known{
        { QStringLiteral("local_fire_department"), Icons::local_fire_department },
        { QStringLiteral("library_books"), Icons::library_books },
        { QStringLiteral("star"), Icons::star },
        { QStringLiteral("track_changes"), Icons::track_changes },
        { QStringLiteral("schedule"), Icons::schedule },
        { QStringLiteral("verified"), Icons::verified },
    };
    return known.value(name, Icons::emoji_events);
}

QWidget *buildAchievementBadge(bool dark, const LearningAchievement &a)
{
    // The alpha is read from the top byte, so a stored colour needs it set: 0xFFFF0000 is solid
    // red, while 0x00FF0000 would be fully transparent.
    const QColor main = QColor::fromRgba(a.color);
    const QColor second = QColor::fromRgba(a.secondaryColor);
    auto *badge = PlainUi::panel(RoundedPanel::diagonalGradient({ StatisticsPalette::withAlpha(main, 0.15),
                                     StatisticsPalette::withAlpha(second, 0.08) }),
        16, QBoxLayout::LeftToRight, QMargins(10, 8, 10, 8), 10, StatisticsPalette::withAlpha(main, 0.35), 1);
    badge->setObjectName(QStringLiteral("achievementBadge"));
    auto *circle = PlainUi::panel(RoundedPanel::diagonalGradient({ main, second }), 20, QBoxLayout::LeftToRight);
    circle->setObjectName(QStringLiteral("achievementIcon"));
    circle->setFixedSize(40, 40);
    RoundedPanel::Style style = circle->panelStyle();
    style.shadows = { BoxShadow{ StatisticsPalette::withAlpha(main, 0.35), 8, QPointF(0, 3), 0 } };
    circle->setPanelStyle(style);
    auto *glyph = new GlyphIcon(_getIconFromName(a.iconName), 22, StatisticsPalette::white());
    glyph->setObjectName(QStringLiteral("achievementGlyph"));
    PlainUi::boxOf(circle)->addWidget(glyph, 0, Qt::AlignCenter);
    PlainUi::boxOf(badge)->addWidget(circle, 0, Qt::AlignVCenter);

    auto *column = PlainUi::vbox(nullptr, 2);
    auto *first = PlainUi::hbox(nullptr, 4);
    // Title and value keep to one line, the description to two, each cut with an ellipsis.
    auto *title = new ElidedText(a.title, AppFont::font(13, QFont::Bold), DesignTokens::mainText(dark), 1);
    title->setObjectName(QStringLiteral("achievementTitle"));
    title->setMinimumWidth(0);
    // Ignoring the text's own width lets the stretch factors divide the row, two parts for the
    // title and one for the value: 90 px left for both become 60 and 30. Otherwise a long title
    // would widen the badge instead of being cut.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    first->addWidget(title, 2);
    // A locked badge differs only in this mark and its half-strength colour; the rest is drawn
    // alike in both states.
    auto *mark = new GlyphIcon(a.isAchieved ? Icons::verified : Icons::lock_outline, 14,
        a.isAchieved ? main : StatisticsPalette::withAlpha(main, 0.5));
    mark->setObjectName(a.isAchieved ? QStringLiteral("achievedMark") : QStringLiteral("lockedMark"));
    first->addWidget(mark, 0, Qt::AlignVCenter);
    auto *value = new ElidedText(a.valueText, AppFont::font(12, QFont::Bold), main, 1);
    value->setAlignment(Qt::AlignRight);
    value->setObjectName(QStringLiteral("achievementValue"));
    value->setMinimumWidth(0);
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    first->addWidget(value, 1);
    column->addLayout(first);
    auto *description
        = new ElidedText(a.description, AppFont::font(11, QFont::Normal), DesignTokens::secondaryText(dark), 2);
    description->setObjectName(QStringLiteral("achievementDescription"));
    column->addWidget(description);
    PlainUi::boxOf(badge)->addLayout(column, 1);
    return badge;
}

QWidget *buildMetricTile(bool dark, const QString &value, const QString &label, const QColor &accent)
{
    // The tint is stronger on dark backgrounds, 0.18 against 0.1.
    auto *tile = PlainUi::panel(StatisticsPalette::withAlpha(accent, dark ? 0.18 : 0.1), 14, QBoxLayout::TopToBottom,
        QMargins(10, 12, 10, 12), 4, StatisticsPalette::withAlpha(accent, 0.2), 1);
    tile->setObjectName(QStringLiteral("metricTile"));
    QLabel *figure = PlainUi::label(value, 20, QFont::Bold, accent, Qt::AlignCenter);
    figure->setObjectName(QStringLiteral("metricValue"));
    PlainUi::boxOf(tile)->addWidget(figure);
    PlainUi::boxOf(tile)->addWidget(
        PlainUi::label(label, 12, QFont::Medium, DesignTokens::secondaryText(dark), Qt::AlignCenter));
    return tile;
}

} // namespace StatisticsCards

// The first widget for a key starts the animation, and a widget built while it runs joins at the
// current value. Once the key is done, later widgets appear at once without an effect. An effect
// already on the widget is replaced.
void FadeInAnimation::apply(QWidget *widget, const QString &key)
{
    if (!widget || m_done.value(key))
        return;
    auto *effect = new FadeRiseEffect(widget);
    widget->setGraphicsEffect(effect);
    // Creates an empty entry for a new key. The reference is used only in this call; the entry
    // itself is removed when the animation finishes.
    QPointer<QVariantAnimation> &animation = m_running[key];
    if (!animation) {
        animation = new QVariantAnimation(this);
        animation->setDuration(durationMs);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        // Fast at first, then slowing: halfway through the time the progress is already 1 - 0.5³ =
        // 0.875.
        animation->setEasingCurve(QEasingCurve::OutCubic);
        // Connected before the widgets' own handlers, so the key already counts as done when they
        // drop their effects.
        connect(animation, &QVariantAnimation::finished, this, [this, key] {
            m_done.insert(key, true);
            m_running.remove(key);
        });
        // The animation deletes itself at the end, which the guarded pointers in m_running notice.
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // A new effect starts at 0, so without this a widget joining midway would be invisible until
    // the next step.
    effect->setProgress(animation->currentValue().toReal());
    // The widget built now follows the one animation of its key, and drops the effect at the end.
    QPointer<QWidget> target(widget);
    // The effect is the context object, so the connection ends when the widget, and the effect
    // with it, is deleted before the animation is over.
    connect(animation, &QVariantAnimation::valueChanged, effect,
        [effect](const QVariant &v) { effect->setProgress(v.toReal()); });
    connect(animation, &QVariantAnimation::finished, widget, [target] {
        if (target)
            target->setGraphicsEffect(nullptr);
    });
}

// Gives 0 for a key that was not applied yet, the eased value while it runs and 1 afterwards.
qreal FadeInAnimation::progress(const QString &key) const
{
    if (m_done.value(key))
        return 1;
    const QPointer<QVariantAnimation> animation = m_running.value(key);
    return animation ? animation->currentValue().toReal() : 0;
}
