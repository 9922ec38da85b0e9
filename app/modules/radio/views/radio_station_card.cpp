/*
 * Draws one radio station as a tappable row and keeps it in step with the radio controller. The
 * controller's notifiers and each resize lead to refresh(), which arranges the child widgets
 * (heart, live badge, turning ring) and asks for a repaint. paintEvent() then reads the selection
 * and playing state afresh and draws what is not a child widget. Frame and cover come from the
 * shared pixmap cache, while text, equalizer badge and chevron are painted each time. The child
 * positions in refresh() and the painted ones in paintEvent() rest on the same numbers, so they
 * have to change together.
 */
#include "modules/radio/views/radio_station_card.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/text_paint.h"
#include "framework/async.h"
#include "modules/radio/radio_controller.h"
#include "modules/radio/views/radio_style.h"
#include "widgets/glyph_button.h"
#include "widgets/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QVariantAnimation>

namespace {

constexpr int kCover = 60;
// Part of the fixed card height that stays free below the glass: 92 - 16 leaves 76 px of glass,
// and the shadow falls into the rest.
constexpr int kGap = 16;

// The "LIVE" pill: a small white spinner and the word on the category colour.
class LiveBadge : public QWidget {
public:
    explicit LiveBadge(QColor colour, QWidget *parent = nullptr) : QWidget(parent), m_colour(colour)
    {
        setFixedSize(58, 24);
        auto *spinner = new ProgressSpinner(10, 1.5, Qt::white, this);
        // Centres the 10 px spinner in the 24 px pill: (24 - 10) / 2 = 7.
        spinner->move(8, 7);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colour);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        p.setPen(Qt::white);
        p.setFont(AppFont::font(11, QFont::Bold));
        // The word starts 4 px after the spinner, which ends at 8 + 10 = 18, and keeps 4 px free
        // on the right.
        TextPaint::draw(
            p, QRectF(22, 0, width() - 26, height()), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("LIVE"));
    }

private:
    QColor m_colour;
};

} // namespace

_RotatingVinylRing::_RotatingVinylRing(QColor color, QWidget *parent) : QWidget(parent), m_color(color)
{
    setFixedSize(kCover, kCover);
    // The ring lies over the cover as a child of the card, so presses have to pass through it for
    // the card to get its tap.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _controller = new QVariantAnimation(this);
    _controller->setStartValue(0.0);
    _controller->setEndValue(1.0);
    _controller->setDuration(periodMs);
    // Loops without end; nothing in the ring stops it, so the card deletes the whole ring when its
    // station no longer plays.
    _controller->setLoopCount(-1);
    connect(_controller, &QVariantAnimation::valueChanged, this, [this] { update(); });
    _controller->start();
}

qreal _RotatingVinylRing::angle() const
{
    // In radians. paintEvent() turns it back into degrees with the same constant, so the rounding
    // of pi cancels out: a value of 0.25 gives 1.5708 here and 90 degrees there.
    return _controller->currentValue().toReal() * 2 * 3.14159;
}

void _RotatingVinylRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the centre, turns, and moves it back, so the ring spins in place and not
    // round its top left corner.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(angle() * 180.0 / 3.14159);
    p.translate(-width() / 2.0, -height() / 2.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(RadioStyle::withAlpha(m_color, 0.2), 1.5));
    // Half of the 1.5 px pen lies outside the ellipse, so an inset of 0.75 keeps the whole stroke
    // inside the widget.
    p.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
    for (int k = 0; k < 3; ++k) {
        // Gives insets of 2, 5 and 8 px with alphas 0.05, 0.10 and 0.15, so the inner grooves are
        // the stronger ones.
        const qreal inset = 3 * k + 2;
        p.setPen(QPen(RadioStyle::withAlpha(m_color, 0.05 * (k + 1)), 0.5));
        p.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }
    // A short groove mark so the turn can be seen.
    p.setPen(QPen(RadioStyle::withAlpha(m_color, 0.35), 1.5));
    // Qt counts arc angles in sixteenths of a degree: the mark starts at 60 degrees and spans 40.
    p.drawArc(QRectF(rect()).adjusted(4, 4, -4, -4), 60 * 16, 40 * 16);
}

void _DiagonalStripePainter::paint(QPainter &painter, const QRectF &area)
{
    const qreal w = area.width();
    const qreal h = area.height();
    painter.setPen(QPen(Qt::white, 2));
    // Each line runs h to the right while it falls by h, so it has to start as far left as -h to
    // reach the lower left corner. An area of 50 by 50 gets ten lines, from x = -50 to x = 40.
    // Lines overrun the sides of the area, so the caller sets a clip.
    for (qreal x = -h; x < w; x += 10)
        painter.drawLine(QPointF(area.left() + x, area.top()), QPointF(area.left() + x + h, area.top() + h));
}

RadioStationCard::RadioStationCard(RadioStation station_, int index_, QWidget *parent)
    : QWidget(parent), station(std::move(station_)), index(index_), m_controller(RadioController::to())
{
    setObjectName(QStringLiteral("RadioStationCard"));
    setFixedHeight(cardHeight);
    setCursor(Qt::PointingHandCursor);
    const bool dark = DesignTokens::isDark();
    const QColor colour = RadioCategoryHelper::getColor(station.category, dark);
    m_heart = new GlyphButton(Icons::favorite_border, 22, RadioStyle::withAlpha(RadioStyle::grey(), 0.3), 36, this);
    m_heart->setObjectName(QStringLiteral("radioCardHeart"));
    // The card as context object ends the connection with the card, and the QPointer is tested at
    // click time because the controller may be gone by then.
    connect(m_heart, &GlyphButton::clicked, this, [this] {
        if (m_controller)
            m_controller->toggleFavorite(station);
    });
    m_liveBadge = new LiveBadge(colour, this);
    m_liveBadge->setObjectName(QStringLiteral("radioLiveBadge"));
    if (m_controller) {
        // These three values decide what refresh() and paintEvent() show: the first two give
        // selected and playing, the third the heart.
        fw::bindView(this,
            { m_controller->currentStation.notifier(), m_controller->playbackState.notifier(),
                m_controller->favoriteStationIds.notifier() },
            [this] { refresh(); });
    }
    // Sets the first state, also when there is no controller. It must come after the heart and the
    // badge are created, since refresh() uses both without a test.
    refresh();
}

bool RadioStationCard::isSelected() const
{
    // Compares ids only, so another copy of the same station still counts. No controller or no
    // current station means not selected.
    return m_controller && m_controller->currentStation.value()
        && m_controller->currentStation.value()->id == station.id;
}

bool RadioStationCard::isPlayingStation() const
{
    // isSelected() comes first because it also proves that m_controller is not null.
    return isSelected() && m_controller->isPlaying();
}

QString RadioStationCard::frequencyLabel() const
{
    return RadioStyle::dialFrequency(index);
}

void RadioStationCard::refresh()
{
    // Can run any number of times with the same result: the ring is made or removed only when the
    // playing state differs from what is on screen, so a favourite change or a resize does not
    // restart its turn.
    const bool playing = isPlayingStation();
    const bool favourite = m_controller && m_controller->isFavorite(station);
    m_heart->setGlyph(favourite ? Icons::favorite : Icons::favorite_border);
    m_heart->setColour(favourite ? RadioStyle::favoriteRed() : RadioStyle::withAlpha(RadioStyle::grey(), 0.3));
    // Heart and live badge share the right end of the row, so exactly one of them is shown.
    m_heart->setVisible(!playing);
    m_liveBadge->setVisible(playing);
    const QColor colour = RadioCategoryHelper::getColor(station.category, DesignTokens::isDark());
    if (playing && !m_ring) {
        m_ring = new _RotatingVinylRing(colour, this);
        // Must match coverBox in paintEvent(): x is 17 and y is (92 - 16 - 60) / 2 = 8.
        m_ring->move(5 + 12, (cardHeight - kGap - kCover) / 2);
        // A child created after its parent is already on screen stays hidden until it is shown
        // explicitly.
        m_ring->show();
    } else if (!playing && m_ring) {
        // Takes the animation with it, as that is a child of the ring. Clearing the pointer makes
        // ring() return null and lets the next start of playback build a new one.
        delete m_ring;
        m_ring = nullptr;
    }
    const int rowH = cardHeight - kGap;
    // Right-aligned with a 16 px margin and centred on the 76 px glass, not on the 92 px widget:
    // (76 - 24) / 2 = 26.
    m_liveBadge->move(width() - m_liveBadge->width() - 16, (rowH - m_liveBadge->height()) / 2);
    // The 34 px to the right of the 36 px button leave room for the chevron, which paintEvent()
    // draws from width() - 30.
    m_heart->move(width() - 36 - 34, (rowH - 36) / 2);
    update();
}

namespace {

QString rgbaKey(const QColor &colour)
{
    // rgba() includes the alpha, so two strengths of the same colour get different keys; the
    // opaque grey gives "ff9e9e9e".
    return QString::number(colour.rgba(), 16);
}

// A painted piece kept in the pixmap cache under `key` at the painter's pixel ratio.
template <typename Paint> QPixmap cachedPiece(const QString &key, QSize size, qreal dpr, Paint paint)
{
    // The ratio belongs to the key, so a screen of another density gets its own sharp piece. On a
    // hit `paint` is not run at all: whatever it depends on has to be in `key`, or a stale picture
    // is returned.
    const QString full = QStringLiteral("%1@%2").arg(key).arg(dpr);
    QPixmap piece;
    if (QPixmapCache::find(full, &piece))
        return piece;
    // Allocated in device pixels but painted in logical ones: a 62 x 65 piece at ratio 2 takes 124
    // x 130 pixels, and `paint` still works in 62 x 65.
    piece = QPixmap(size * dpr);
    piece.setDevicePixelRatio(dpr);
    // A new pixmap has undefined content, so it is cleared before anything translucent goes on it.
    piece.fill(Qt::transparent);
    QPainter p(&piece);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    // The painter must let go of the pixmap before it is handed to the cache.
    p.end();
    QPixmapCache::insert(full, piece);
    return piece;
}

} // namespace

// The frame (shadow, glass, border, the selected bar) and the cover disc are the same on every
// card of one look and width: they are painted once into the pixmap cache, keyed by every colour
// they take, so a theme or a selection change finds its own. Painted card by card, the soft
// shadow layers and the antialiased borders took most of the radio page's first frame.
void RadioStationCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    const bool selected = isSelected();
    const bool playing = isPlayingStation();
    const QColor colour = RadioCategoryHelper::getColor(station.category, dark);
    const QRectF card(0, 0, width(), cardHeight - kGap);
    const qreal dpr = devicePixelRatioF();

    const QColor shadow = selected ? RadioStyle::withAlpha(colour, 0.25) : RadioStyle::black(dark ? 0.3 : 0.05);
    const QColor tint = dark ? RadioStyle::white(selected ? 0.08 : 0.03)
                             : (selected ? RadioStyle::withAlpha(colour, 0.05) : RadioStyle::white(0.5));
    const QColor glass = RadioStyle::cardGlass(dark);
    const QColor border = DesignTokens::getThemeBorderColor(dark);
    // `selected` is in the key besides the colours because it also moves the shadow and adds the
    // bar. The category colour goes in only for a selected card, so unselected cards of different
    // categories share one frame.
    const QString frameKey = QStringLiteral("RadioStationCard.frame:%1x%2/%3/%4/%5/%6/%7/%8")
                                 .arg(width())
                                 .arg(height())
                                 .arg(selected)
                                 .arg(rgbaKey(shadow), rgbaKey(tint), rgbaKey(glass), rgbaKey(border),
                                     selected ? rgbaKey(colour) : QString());
    p.drawPixmap(0, 0, cachedPiece(frameKey, size(), dpr, [&](QPainter &f) {
        // Shadow, then the glass tint.
        for (int i = 4; i >= 1; --i) {
            // From the widest and faintest layer to the narrowest: the alpha is divided by 5, 4, 3
            // and 2. A shadow of 0.3 gives 0.06, 0.075, 0.1 and 0.15, and the overlap darkens
            // towards the card.
            QColor s = shadow;
            s.setAlphaF(shadow.alphaF() / (i + 1));
            f.setPen(Qt::NoPen);
            f.setBrush(s);
            // The shadow drops 3 px, or 6 px when selected. Its lowest edge is then 76 + 4 + 6 =
            // 86, still inside the 92 px widget; what passes the other edges is cut off.
            f.drawRoundedRect(card.adjusted(-i, -i + (selected ? 6 : 3), i, i + (selected ? 6 : 3)), 18 + i, 18 + i);
        }
        f.setBrush(glass);
        f.drawRoundedRect(card, 18, 18);
        f.setBrush(tint);
        f.setPen(QPen(border, 1));
        // The half pixel inset puts the 1 px border on whole pixels, so its straight edges stay
        // sharp.
        f.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
        if (selected) {
            QPainterPath bar;
            bar.addRoundedRect(QRectF(0, 14, 5, card.height() - 28), 2.5, 2.5);
            f.setPen(Qt::NoPen);
            f.setBrush(RadioStyle::withAlpha(colour, 0.3));
            // A glow 2 px larger than the bar on each side, drawn first so that the bar lies on
            // top; its part left of x = 0 is cut off.
            f.drawRoundedRect(QRectF(-2, 12, 9, card.height() - 24), 4, 4);
            f.setBrush(colour);
            f.drawPath(bar);
        }
    }));

    // Cover: the gradient disc with stripes and the category icon.
    const QRectF coverBox(5 + 12, (card.height() - kCover) / 2, kCover, kCover);
    // Width and selection are missing on purpose: the disc looks the same in both cases, so one
    // pixmap serves them all. The category is there because the icon depends on it even where two
    // colours agree.
    const QString coverKey
        = QStringLiteral("RadioStationCard.cover:%1/%2").arg(rgbaKey(colour)).arg(int(station.category));
    // One spare pixel round the disc and its shadow below it.
    const QRectF coverArea = coverBox.adjusted(-1, -1, 1, 4);
    p.drawPixmap(coverArea.topLeft(), cachedPiece(coverKey, coverArea.size().toSize(), dpr, [&](QPainter &c) {
        // The drawing below uses card coordinates, so the corner of coverArea, at (16, 7), is
        // moved to the origin of the pixmap.
        c.translate(-coverArea.topLeft());
        const QRectF disc = coverBox.adjusted(5, 5, -5, -5);
        c.setPen(Qt::NoPen);
        c.setBrush(RadioStyle::withAlpha(colour, 0.4));
        c.drawEllipse(disc.translated(0, 3));
        QLinearGradient fill(disc.topLeft(), disc.bottomRight());
        fill.setColorAt(0, colour);
        fill.setColorAt(1, RadioStyle::withAlpha(colour, 0.8));
        c.setBrush(fill);
        c.drawEllipse(disc);
        // Keeps the round clip and the 0.15 opacity to the stripes; without the restore the icon
        // would come out nearly invisible.
        c.save();
        QPainterPath clip;
        clip.addEllipse(disc);
        c.setClipPath(clip);
        c.setOpacity(0.15);
        _DiagonalStripePainter::paint(c, disc);
        c.restore();
        AppIcon::paint(c, RadioStyle::categoryIcon(station.category),
            QRectF(disc.center().x() - 13, disc.center().y() - 13, 26, 26), Qt::white);
    }));
    if (playing) {
        const QRectF badge(coverBox.right() - 20, coverBox.bottom() - 20, 18, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(badge);
        AppIcon::paint(p, Icons::equalizer, badge.adjusted(4, 4, -4, -4), colour);
    }

    // Name, tag and dial label.
    const qreal textLeft = coverBox.right() + 14;
    // Keeps the text 10 px clear of what stands on the right: badge 58 + 16 + 10 = 84, heart 36 +
    // 34 + 10 = 80.
    const qreal textRight = width() - (playing ? 84 : 80);
    p.setPen(RadioStyle::mainText(dark));
    const QFont nameFont = AppFont::font(16, QFont::Black);
    const QFont tagFont = AppFont::font(11, QFont::Black);
    // The name over the tag row, each as high as its font needs at the text scale, centred together.
    const int nameHeight = QFontMetrics(nameFont).height();
    const int tagHeight = std::max(20, QFontMetrics(tagFont).height() + 4);
    // With a name and a tag of 20 px each, the block is 46 px high and starts at (76 - 46) / 2 =
    // 15.
    const qreal top = (card.height() - (nameHeight + 6 + tagHeight)) / 2;
    p.setFont(nameFont);
    const QString name = QFontMetrics(nameFont).elidedText(station.displayName(), Qt::ElideRight, int(textRight - textLeft));
    TextPaint::draw(p, QRectF(textLeft, top, textRight - textLeft, nameHeight), Qt::AlignLeft | Qt::AlignVCenter, name);
    const QString label = RadioCategoryHelper::getLabel(station.category);
    p.setFont(tagFont);
    // Leaves 8 px on each side of the centred label.
    const qreal tagW = QFontMetrics(tagFont).horizontalAdvance(label) + 16;
    const QRectF tag(textLeft, top + nameHeight + 6, tagW, tagHeight);
    p.setBrush(RadioStyle::withAlpha(colour, dark ? 0.2 : 0.1));
    p.setPen(QPen(RadioStyle::withAlpha(colour, 0.2), 1));
    p.drawRoundedRect(tag, 6, 6);
    p.setPen(colour);
    TextPaint::draw(p, tag, Qt::AlignCenter, label);
    p.setPen(RadioStyle::subText(dark));
    QFont mono = AppFont::font(12);
    mono.setFamilies({ QStringLiteral("monospace") });
    p.setFont(mono);
    // A wide tag on a narrow card can use up the row, so the width stops at zero and does not turn
    // negative.
    TextPaint::draw(p,
        QRectF(tag.right() + 10, tag.top(), std::max<qreal>(0, textRight - tag.right() - 10), tag.height()),
        Qt::AlignLeft | Qt::AlignVCenter, frequencyLabel());

    // While the station plays, the live badge covers this spot.
    if (!playing) {
        AppIcon::paint(
            p, Icons::chevron_right, QRectF(width() - 30, card.height() / 2 - 9, 18, 18), RadioStyle::grey());
    }
}

void RadioStationCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the card and let go outside does not select.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) || !m_controller)
        return;
    // Selecting is asynchronous and an event handler cannot wait for it, so the task runs on by
    // itself under this label.
    fw::fireAndForget(m_controller->selectStation(station), QStringLiteral("RadioStationCard.select"));
}

void RadioStationCard::resizeEvent(QResizeEvent *event)
{
    // The children hang on the right edge, so each new width needs refresh() to place them again.
    QWidget::resizeEvent(event);
    refresh();
}
