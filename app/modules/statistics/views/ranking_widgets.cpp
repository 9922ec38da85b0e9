/*
 * Draws round avatars whose pictures load in the background, and builds a three-place podium card,
 * loading, error and empty views, and a card pinned over the bottom of a host. An avatar shows its
 * placeholder until the load settles, then repaints and signals. The podium helpers register their
 * glows with one GlowStage, which paints them beneath its children, since a child is clipped to
 * its own rectangle. Registration comes first and painting later, so the stage looks up each
 * part's position at paint time. The view builders return widgets without a parent, which the
 * caller has to place.
 */
#include "modules/statistics/views/ranking_widgets.h"

#include "config/api.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "global/services/network_image_cache.h"
#include "modules/statistics/views/statistics_cards.h"
#include "modules/statistics/views/statistics_palette.h"
#include "widgets/glyph_icon.h"
#include "widgets/page_loading.h"
#include "widgets/plain_ui.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

#include <algorithm>

namespace {

// Takes its arguments by value because the coroutine outlives the call that started it. `done`
// runs after a failed load too, then with a null image, so the avatar settles either way.
QCoro::Task<> loadAvatar(QPointer<AvatarCircle> view, QString url, int side, std::function<void(QImage)> done)
{
    auto call = NetworkImageCache::instance().load(QUrl(url));
    const ImageLoadResult result = co_await std::move(call);
    // The avatar may have been deleted during the wait; its result is then dropped and `done` is
    // not called.
    if (!view)
        co_return;
    QImage picture;
    // Expanding makes the picture cover the whole square: the shorter edge becomes `side` and the
    // longer one may exceed it. With side 80, a 400×200 picture becomes 160×80, and paintEvent
    // crops the rest.
    if (result.ok())
        picture = result.image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    done(std::move(picture));
}

} // namespace

// An empty address starts no load, so such an avatar keeps its placeholder and does not emit
// settled().
AvatarCircle::AvatarCircle(const QString &url, int diameter, const QColor &tint, QWidget *parent)
    : QWidget(parent), m_url(url), m_diameter(diameter), m_tint(tint)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TranslucentBackground);
    if (!m_url.isEmpty())
        load();
}

void AvatarCircle::load()
{
    // The guarded pointer lets the running load notice that the avatar is gone, so a pending load
    // does not have to be cancelled when the widget is deleted.
    QPointer<AvatarCircle> self(this);
    // Decoded pictures are kept at twice the shown size, never at the file's own size.
    fw::fireAndForget(loadAvatar(self, m_url, m_diameter * 2,
                          [self](QImage picture) {
                              if (!self)
                                  return;
                              self->m_picture = std::move(picture);
                              self->update();
                              // Emitted last, so a slot that asks hasPicture() already sees the
                              // outcome; after a failure that is false.
                              Q_EMIT self->settled();
                          }),
        QStringLiteral("AvatarCircle.load"));
}

// A width of 0 or less draws no rim.
void AvatarCircle::setRim(const QColor &colour, qreal width)
{
    m_rim = colour;
    m_rimWidth = width;
    update();
}

// Draws the picture or the placeholder through a circular clip, then the rim on top without the
// clip.
void AvatarCircle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, m_diameter, m_diameter);
    QPainterPath circle;
    circle.addEllipse(box);
    p.save();
    p.setClipPath(circle);
    if (!m_picture.isNull()) {
        // The middle square of the stored picture, twice the diameter on each side. For diameter
        // 40 and a stored 160×80 picture, the source starts at x = (160 - 80) / 2 = 40, y = 0 and
        // measures 80×80. This relies on load() asking for the same doubled size.
        const QRectF source((m_picture.width() - m_diameter * 2) / 2.0, (m_picture.height() - m_diameter * 2) / 2.0,
            m_diameter * 2, m_diameter * 2);
        p.drawImage(box, m_picture, source);
    } else {
        p.fillRect(box, StatisticsPalette::withAlpha(m_tint, 0.2));
        // The icon takes half the diameter and sits centred: for diameter 40 it is 20 wide and
        // starts at 10, 10.
        const qreal icon = m_diameter / 2.0;
        AppIcon::paint(p, Icons::person, QRectF((m_diameter - icon) / 2, (m_diameter - icon) / 2, icon, icon), m_tint);
    }
    // Ends the circular clip before the rim is drawn, so the clip does not cut into the rim's
    // smooth outer edge.
    p.restore();
    if (m_rimWidth > 0) {
        // A pen is centred on its outline, so the ellipse moves in by half the width to keep the
        // whole rim inside the widget: a rim of 1.5 is inset by 0.75.
        const qreal half = m_rimWidth / 2;
        p.setPen(QPen(m_rim, m_rimWidth));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box.adjusted(half, half, -half, -half));
    }
}

namespace RankingWidgets {

QString getFullAvatarUrl(const QString &avatar)
{
    if (avatar.isEmpty())
        return {};
    if (avatar.startsWith(QStringLiteral("http://")) || avatar.startsWith(QStringLiteral("https://")))
        return avatar;
    QString path = avatar;
    if (path.startsWith(QStringLiteral("file://")))
        path = path.mid(7);
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    return Api::baseUrl + path;
}

// buildPodiumCard reads the result without testing it, so ranks 1 to 3 must keep returning a
// colour.
std::optional<QColor> getRankColor(qint64 rank)
{
    switch (rank) {
    case 1:
        return StatisticsPalette::gold();
    case 2:
        return StatisticsPalette::silver();
    case 3:
        return StatisticsPalette::bronze();
    default:
        return std::nullopt;
    }
}

QColor podiumHalo(const QColor &c)
{
    return StatisticsPalette::withAlpha(c, 0.35);
}

QList<BoxShadow> podiumRingShadow(const QColor &c)
{
    return { BoxShadow{ StatisticsPalette::withAlpha(c, 0.45), 14, QPointF(0, 4), 0 } };
}

QList<BoxShadow> podiumBaseShadow(const QColor &c)
{
    return { BoxShadow{ StatisticsPalette::withAlpha(c, 0.3), 12, QPointF(0, 4), 0 } };
}

// Both themes fade by the same 0.2 of opacity from top to bottom; the dark one starts stronger, at
// 0.35 instead of 0.25.
std::pair<QColor, QColor> podiumBaseGradient(const QColor &c, bool dark)
{
    return dark ? std::pair{ StatisticsPalette::withAlpha(c, 0.35), StatisticsPalette::withAlpha(c, 0.15) }
                : std::pair{ StatisticsPalette::withAlpha(c, 0.25), StatisticsPalette::withAlpha(c, 0.05) };
}

// The part need not be inside the stage yet, but it must be a descendant by the time the stage
// paints, because its position is mapped up through its parents. Glows are painted in the order
// they were added, so a later one lies over an earlier one.
void GlowStage::addGlow(QWidget *part, Paint paint)
{
    m_glows.append(Glow{ part, std::move(paint) });
}

void GlowStage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (const Glow &g : std::as_const(m_glows)) {
        // The guarded pointer turns null when a part is deleted, which leaves its entry without
        // effect. Hidden parts cast no glow.
        if (!g.part || !g.part->isVisibleTo(this))
            continue;
        // Each glow may change the pen, brush or clip; saving and restoring keeps that from
        // reaching the next glow. podiumBase relies on this, as it sets a clip and does not remove
        // it.
        p.save();
        g.paint(p, QRectF(QPointF(g.part->mapTo(this, QPoint(0, 0))), QSizeF(g.part->size())));
        p.restore();
    }
}

// The layout moves the parts when the width changes, so the whole stage is repainted rather than
// just the newly exposed strip; otherwise old glows could remain where a part used to be.
void GlowStage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    update();
}

namespace {

/// A place's avatar: a ring in its colour around the picture on a plain disc, the place number on
/// a badge across the ring's lower edge.
class PodiumAvatar : public QWidget {
public:
    static constexpr int badge = 28;
    static constexpr int badgeBelow = 10; ///< how far the badge reaches below the ring

    // The picture sits 4 px inside a square of diameter + 8, and the widget is taller than that
    // square by badgeBelow. For diameter 64 the square is 72 and the widget 72×82, and the 28 px
    // badge starts at x = 22, y = 54, ending flush with the widget's bottom.
    PodiumAvatar(bool dark, const QString &url, int place, const QColor &c, int diameter)
        : m_dark(dark), m_colour(c), m_diameter(diameter)
    {
        setObjectName(QStringLiteral("podiumAvatar%1").arg(place));
        setAttribute(Qt::WA_TranslucentBackground);
        const int side = diameter + 8;
        setFixedSize(side, side + badgeBelow);
        auto *picture = new AvatarCircle(url, diameter, c, this);
        picture->setRim(StatisticsPalette::withAlpha(StatisticsPalette::white(), dark ? 0.25 : 0.9), 1.5);
        picture->move(4, 4);
        auto *number
            = PlainUi::panel(c, badge / 2.0, QBoxLayout::LeftToRight, QMargins(), 0, StatisticsPalette::white(), 2);
        number->setParent(this);
        number->setObjectName(QStringLiteral("podiumBadge%1").arg(place));
        number->setGeometry((side - badge) / 2, side + badgeBelow - badge, badge, badge);
        PlainUi::boxOf(number)->addWidget(
            PlainUi::label(QString::number(place), 13, QFont::Black, StatisticsPalette::white(), Qt::AlignCenter));
    }

    /// The ring's square in this widget.
    QRectF ringRect() const { return QRectF(1, 1, m_diameter + 6, m_diameter + 6); }
    // The widget's full width, one pixel beyond the ring on each side. The glow painter in
    // podiumUser uses this and ringRect(), so both must follow the same layout numbers as the
    // constructor.
    QRectF haloRect() const { return QRectF(0, 0, m_diameter + 8, m_diameter + 8); }

protected:
    // Paints only what lies behind the child widgets: the ring as a full disc, then a plain disc
    // over its middle.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QLinearGradient ring(ringRect().topLeft(), ringRect().bottomRight());
        ring.setColorAt(0, m_colour.lighter(125));
        ring.setColorAt(0.5, m_colour);
        ring.setColorAt(1, m_colour.darker(115));
        p.setBrush(ring);
        p.drawEllipse(ringRect());
        p.setBrush(m_dark ? StatisticsPalette::navy() : StatisticsPalette::white());
        // Starts at 4 where the ring starts at 1, so 3 px of the ring stay visible. It also keeps
        // the ring's colour from showing through the avatar's placeholder, whose fill is only 20%
        // opaque.
        p.drawEllipse(QRectF(4, 4, m_diameter, m_diameter));
    }

private:
    bool m_dark;
    QColor m_colour;
    int m_diameter;
};

/// A place's base block: rounded at the top only, its colour fading downwards, a thin border.
class PodiumBase : public QWidget {
public:
    PodiumBase(bool dark, const QColor &c) : m_dark(dark), m_colour(c) { setAttribute(Qt::WA_TranslucentBackground); }

    // Shared by the block's own painting and by the glow's clip in podiumBase, so that the two
    // outlines have the same form.
    static QPainterPath shape(const QRectF &box)
    {
        // The corner is limited to half the height, so a very low block still gets a valid
        // outline: a height of 16 gives corners of 8 instead of 12.
        const qreal r = std::min<qreal>(radius, box.height() / 2);
        QPainterPath path;
        path.moveTo(box.bottomLeft());
        path.lineTo(box.left(), box.top() + r);
        // Angles count anticlockwise from the right, so 180 with a sweep of -90 runs from the left
        // edge up to the top. The second arc goes on from 90 down to the right edge.
        path.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
        path.lineTo(box.right() - r, box.top());
        path.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
        path.lineTo(box.bottomRight());
        path.closeSubpath();
        return path;
    }
    static constexpr qreal radius = 12;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in at the left, top and right puts the 1 px border on whole pixels and
        // keeps it from being cut off there.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, 0);
        const auto [top, bottom] = podiumBaseGradient(m_colour, m_dark);
        QLinearGradient fill(box.topLeft(), box.bottomLeft());
        fill.setColorAt(0, top);
        fill.setColorAt(1, bottom);
        p.fillPath(shape(box), fill);
        p.setPen(QPen(StatisticsPalette::withAlpha(m_colour, 0.45), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape(box));
    }

private:
    bool m_dark;
    QColor m_colour;
};

// The pill sits between two stretches and so keeps its natural width in the middle. The glow is
// registered for the pill, not for the returned row, or it would stretch over the row's full
// width. The radius 22 appears in the panel and in the glow and has to stay equal.
QWidget *podiumTitle(GlowStage *stage)
{
    auto *pill = PlainUi::panel(RoundedPanel::diagonalGradient({ StatisticsPalette::gold(),
                                    StatisticsPalette::goldLight(), StatisticsPalette::gold() }),
        22, QBoxLayout::LeftToRight, QMargins(18, 8, 22, 8), 10);
    pill->setObjectName(QStringLiteral("podiumTitle"));
    auto *badge = PlainUi::panel(StatisticsPalette::withAlpha(StatisticsPalette::white(), 0.3), 16,
        QBoxLayout::LeftToRight, QMargins(6, 6, 6, 6));
    PlainUi::boxOf(badge)->addWidget(new GlyphIcon(Icons::military_tech, 20, StatisticsPalette::white()));
    PlainUi::boxOf(pill)->addWidget(badge);
    QLabel *text = PlainUi::label(QStringLiteral("荣誉殿堂"), 20, QFont::Black, StatisticsPalette::white());
    // A copy of the font; the letter spacing takes effect only once the copy is set back on the
    // label.
    QFont f = text->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    text->setFont(f);
    PlainUi::boxOf(pill)->addWidget(text);
    stage->addGlow(pill, [](QPainter &p, const QRectF &box) {
        BoxShadowPainter::paint(p, box, 22,
            { BoxShadow{ StatisticsPalette::withAlpha(StatisticsPalette::gold(), 0.35), 14, QPointF(0, 4), 0 } });
    });
    auto *row = new QWidget;
    auto *h = PlainUi::hbox(row);
    h->addStretch(1);
    h->addWidget(pill);
    h->addStretch(1);
    return row;
}

// The column for one place: avatar, name, caption and an optional chip. Number and colour come
// from `place` and `c`, not from the entry's own rank.
QWidget *podiumUser(GlowStage *stage, bool dark, const PodiumEntry &e, int place, const QColor &c, int diameter)
{
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("podiumUser%1").arg(place));
    auto *v = PlainUi::vbox(column, 4);
    auto *avatar = new PodiumAvatar(dark, getFullAvatarUrl(e.avatarUrl), place, c, diameter);
    // The lambda holds a plain pointer to the avatar, which is valid because the stage calls it
    // only while its guarded pointer to the same avatar is set. The colour is copied, as the
    // painter runs long after this function has returned.
    stage->addGlow(avatar, [avatar, c](QPainter &p, const QRectF &box) {
        // `box` is the whole avatar widget including the room for the badge, so the ring's square
        // is moved to its corner; using `box` itself would give an oval shadow.
        const QRectF ring = avatar->ringRect().translated(box.topLeft());
        BoxShadowPainter::paint(p, ring, ring.width() / 2, podiumRingShadow(c));
        const QRectF halo = avatar->haloRect().translated(box.topLeft());
        QRadialGradient glow(halo.center(), halo.width() / 2);
        glow.setColorAt(0, podiumHalo(c));
        // The halo is even up to 85% of its radius and then fades out. For diameter 64 the radius
        // is 36, so the fade begins at 30.6.
        glow.setColorAt(0.85, podiumHalo(c));
        glow.setColorAt(1, StatisticsPalette::withAlpha(c, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(halo);
    });
    v->addWidget(avatar, 0, Qt::AlignHCenter);
    v->addSpacing(2);
    QLabel *name = PlainUi::label(
        e.name, 14, QFont::Black, dark ? StatisticsPalette::white() : DesignTokens::mainText(false), Qt::AlignCenter);
    name->setObjectName(QStringLiteral("podiumName"));
    if (!dark) {
        // A light glow keeps the dark name readable on the tinted glass.
        auto *glow = new QGraphicsDropShadowEffect(name);
        glow->setColor(StatisticsPalette::withAlpha(StatisticsPalette::white(), 0.9));
        glow->setBlurRadius(8);
        // No offset, so the glow surrounds the letters evenly instead of falling to one side.
        glow->setOffset(0, 0);
        name->setGraphicsEffect(glow);
    }
    v->addWidget(name);
    v->addWidget(PlainUi::label(e.caption, 13, QFont::Bold, c, Qt::AlignCenter));
    if (!e.chip.isEmpty()) {
        auto *chip = PlainUi::panel(StatisticsPalette::withAlpha(StatisticsPalette::fire(), 0.12), 10,
            QBoxLayout::LeftToRight, QMargins(8, 2, 8, 2), 4);
        PlainUi::boxOf(chip)->addWidget(new GlyphIcon(Icons::local_fire_department, 12, StatisticsPalette::fire()));
        PlainUi::boxOf(chip)->addWidget(PlainUi::label(e.chip, 12, QFont::Bold, StatisticsPalette::fire()));
        v->addWidget(chip, 0, Qt::AlignHCenter);
    }
    return column;
}

// `place` must be 1 to 3, because it indexes the table of digit sizes. The height is fixed by the
// caller, and the stretch keeps the digit at the top and the chip at the bottom.
QWidget *podiumBase(GlowStage *stage, bool dark, const PodiumEntry &e, int place, const QColor &c, int height)
{
    static const int sizes[] = { 48, 40, 32 };
    auto *base = new PodiumBase(dark, c);
    base->setObjectName(QStringLiteral("podiumBase%1").arg(place));
    auto *box = PlainUi::vbox(base, 2);
    box->setContentsMargins(4, 8, 4, 8);
    base->setFixedHeight(height);
    box->addWidget(PlainUi::label(QString::number(place), sizes[place - 1], QFont::Black, c, Qt::AlignCenter));
    box->addStretch(1);
    if (!e.baseChip.isEmpty()) {
        auto *chip
            = PlainUi::panel(StatisticsPalette::withAlpha(c, 0.2), 8, QBoxLayout::LeftToRight, QMargins(6, 2, 6, 2), 4);
        if (!e.baseIcon.isNull())
            PlainUi::boxOf(chip)->addWidget(new GlyphIcon(e.baseIcon, 12, c));
        PlainUi::boxOf(chip)->addWidget(PlainUi::label(e.baseChip, 11, QFont::Bold, c));
        auto *row = PlainUi::hbox(nullptr);
        row->addStretch(1);
        row->addWidget(chip);
        row->addStretch(1);
        box->addLayout(row);
    }
    stage->addGlow(base, [c](QPainter &p, const QRectF &block) {
        // The glow lies around the block, not under its see-through fill.
        QPainterPath outside;
        // Starts from the whole painting area of the stage and cuts out the block, which leaves
        // the surroundings as the clip. The stage restores the painter afterwards.
        outside.addRect(QRectF(p.window()));
        p.setClipPath(outside.subtracted(PodiumBase::shape(block)));
        BoxShadowPainter::paint(p, block, PodiumBase::radius, podiumBaseShadow(c));
    });
    return base;
}

} // namespace

// Builds two rows of three equal columns, the users above and the base blocks below. Splitting
// them lets each row have its own fixed height while the columns stay aligned.
QWidget *buildPodiumCard(bool dark, const std::array<std::optional<PodiumEntry>, 3> &places, const PodiumMetrics &m)
{
    RoundedPanel *card = StatisticsCards::buildGlassCard(dark, 16, 0);
    card->setObjectName(QStringLiteral("podiumCard"));
    // The stage spans the card's box, so the glows of the outer places have room to fade out.
    const QMargins outer = card->outerMargins();
    PlainUi::boxOf(card)->setContentsMargins(outer.left(), 16, outer.right(), 16);
    auto *stage = new GlowStage;
    stage->setObjectName(QStringLiteral("podiumStage"));
    auto *box = PlainUi::vbox(stage);
    // Gives back the side room that the stage took from the card. With outer margins of 8, the
    // stage starts 8 px from the card widget's edge and its contents at 8 + (16 - 8) = 16, so
    // glows have 8 px to spread into.
    box->setContentsMargins(16 - outer.left(), 0, 16 - outer.right(), 0);
    box->addWidget(podiumTitle(stage));
    box->addSpacing(m.gapBelow);
    auto *upper = new QWidget;
    upper->setFixedHeight(m.upperHeight);
    auto *upperRow = PlainUi::hbox(upper, 12);
    auto *lower = new QWidget;
    auto *lowerRow = PlainUi::hbox(lower, 12);
    lowerRow->setAlignment(Qt::AlignBottom);
    // Left to right: second, first, third.
    const int order[] = { 1, 0, 2 };
    for (int slot : order) {
        auto *cell = new QWidget;
        auto *cellBox = PlainUi::vbox(cell);
        // The stretch pushes the user column to the bottom of its cell, from where the `raise`
        // spacing lifts it. The base blocks are pushed down in the same way.
        cellBox->addStretch(1);
        auto *baseCell = new QWidget;
        auto *baseBox = PlainUi::vbox(baseCell);
        baseBox->addStretch(1);
        // A missing place still gets its two empty cells, so with two entries the winner stays in
        // the middle and the right column is blank.
        if (const std::optional<PodiumEntry> &e = places[slot]) {
            // `slot` counts from zero, so slot + 1 is 1, 2 or 3 and getRankColor has a colour for
            // it.
            const QColor c = *getRankColor(slot + 1);
            cellBox->addWidget(podiumUser(stage, dark, *e, slot + 1, c, m.avatar[slot]));
            cellBox->addSpacing(m.raise[slot]);
            baseBox->addWidget(podiumBase(stage, dark, *e, slot + 1, c, m.base[slot]));
        }
        upperRow->addWidget(cell, 1);
        lowerRow->addWidget(baseCell, 1);
    }
    box->addWidget(upper);
    box->addSpacing(m.baseGap);
    // As high as the tallest block, so that all blocks stand on one line. Heights of 90, 70 and 50
    // give a row of 90, and the second block starts 20 px down.
    lower->setFixedHeight(*std::max_element(m.base.begin(), m.base.end()));
    box->addWidget(lower);
    PlainUi::boxOf(card)->addWidget(stage);
    return card;
}

QWidget *buildLoadingView(const QString &message)
{
    auto *loading = new PageLoading(message);
    loading->setObjectName(QStringLiteral("rankingLoading"));
    return loading;
}

// The card is centred vertically by equal stretches above and below. `retry` may be empty; the
// button is then shown but a click does nothing.
QWidget *buildErrorView(bool dark, const QString &message, const QColor &accent, std::function<void()> retry)
{
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("rankingError"));
    auto *v = PlainUi::vbox(host);
    v->setContentsMargins(24, 24, 24, 24);
    v->addStretch(1);
    RoundedPanel *card = StatisticsCards::buildGlassCard(dark, 24, 14);
    PlainUi::boxOf(card)->addWidget(
        new GlyphIcon(Icons::error_outline, 64, DesignTokens::error()), 0, Qt::AlignHCenter);
    QLabel *text = PlainUi::label(message, 16, QFont::Medium, DesignTokens::mainText(dark), Qt::AlignCenter, true);
    text->setObjectName(QStringLiteral("errorMessage"));
    PlainUi::boxOf(card)->addWidget(text);
    auto *button = new QPushButton(QStringLiteral("重试"));
    button->setObjectName(QStringLiteral("retryButton"));
    button->setCursor(Qt::PointingHandCursor);
    // QColor::name() gives only red, green and blue, so any transparency in `accent` is lost here.
    button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:10px;"
                                         "padding:8px 28px;font-size:15px;font-weight:600;}")
                              .arg(accent.name(), StatisticsPalette::white().name()));
    // The callback is copied into the connection and is released with the button.
    QObject::connect(button, &QPushButton::clicked, button, [retry] {
        if (retry)
            retry();
    });
    PlainUi::boxOf(card)->addWidget(button, 0, Qt::AlignHCenter);
    v->addWidget(card);
    v->addStretch(1);
    return host;
}

QWidget *buildEmptyView(bool dark, const QString &message, bool people)
{
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("rankingEmpty"));
    auto *v = PlainUi::vbox(host);
    v->setContentsMargins(24, 24, 24, 24);
    v->addStretch(1);
    RoundedPanel *card = StatisticsCards::buildGlassCard(dark, 24, 14);
    PlainUi::boxOf(card)->addWidget(
        new GlyphIcon(people ? Icons::people : Icons::emoji_events, 64, StatisticsPalette::lightSlate()), 0,
        Qt::AlignHCenter);
    PlainUi::boxOf(card)->addWidget(
        PlainUi::label(message, 16, QFont::Medium, DesignTokens::secondaryText(dark), Qt::AlignCenter));
    v->addWidget(card);
    v->addStretch(1);
    return host;
}

namespace {
// Keeps a card at the bottom of its host by watching the host's events. It is a child of the card,
// so it goes away with it, and Qt then drops the event filter.
class BottomPin : public QObject {
public:
    BottomPin(QWidget *card, QWidget *host) : QObject(card), m_card(card), m_host(host)
    {
        host->installEventFilter(this);
        // Places the card at once, since the host may already have its final size and send no
        // further resize.
        place();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            place();
        // Only observes: returning false lets the host handle the event as usual.
        return false;
    }

private:
    void place()
    {
        if (!m_card || !m_host)
            return;
        const int h = m_card->sizeHint().height();
        // Leaves 16 px at the left, right and bottom. In a 400×800 host, a card with a height hint
        // of 100 gets x = 16, y = 684, width 368. The hint is read here only, so a change in the
        // card's content counts from the host's next resize or show.
        m_card->setGeometry(16, m_host->height() - 16 - h, m_host->width() - 32, h);
        // Keeps the card above siblings that were added to the host later.
        m_card->raise();
    }
    QPointer<QWidget> m_card;
    QPointer<QWidget> m_host;
};
} // namespace

void pinToBottom(QWidget *card, QWidget *host)
{
    // The list scrolls under the card: a see-through fill would mix its rows into the card's.
    if (auto *panel = qobject_cast<RoundedPanel *>(card)) {
        // Changes a copy of the current style, so the radius and border stay as they were. The
        // theme is read once here; a card that is no RoundedPanel keeps its look.
        RoundedPanel::Style style = panel->panelStyle();
        style.fill = DesignTokens::cardColor(DesignTokens::isDark());
        style.shadows = DesignTokens::getDynamicShadow(DesignTokens::isDark(), BoxShadowType::standard);
        panel->setPanelStyle(style);
    }
    // The parent comes first because BottomPin places the card in the host's coordinates. Changing
    // the parent hides a widget, hence the show() at the end.
    card->setParent(host);
    new BottomPin(card, host);
    card->show();
}

} // namespace RankingWidgets
