/*
 * Shows a holiday greeting card on top of its parent widget and passes a tap on it to the dismiss
 * callback. place() sizes the widget from the parent's width, the page's app bar and the wrapped
 * greeting, and cardRect() takes the shadow margin off again, so painting and hit testing share
 * one rectangle. Clock-driven frames repaint the card while it fades and springs in; after that it
 * is drawn from a kept layer. The callback decides what happens to the widget, which neither hides
 * nor deletes itself.
 */
#include "widgets/holiday/holiday_banner_overlay.h"

#include "design/app_font.h"

#include "design/app_icon.h"
#include "design/box_shadow.h"
#include "design/text_paint.h"
#include "framework/clock.h"
#include "framework/log_sink.h"
#include "framework/platform/malloc_arenas.h"
#include "widgets/cached_layer.h"
#include "widgets/unified_app_bar.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kHolidayBannerOverlaySide = 16; // from the window's left and right edges
constexpr int kHolidayBannerOverlayTop = 10; // below the window's top
constexpr int kHolidayBannerOverlayPadding = 16; // inside the card
constexpr int kBadge = 48;
constexpr int kHolidayBannerOverlayGap = 16;
constexpr int kClose = 32;
constexpr qreal kHolidayBannerOverlayRadius = HolidayBannerOverlay::cardRadius;
constexpr int kShadowSide = 12; // room around the card for its shadow
constexpr int kShadowTop = 6;
// Equals the shadow's blur of 16 plus its downward offset of 6; change it together with
// cardShadows().
constexpr int kShadowBottom = 22;
constexpr int kAppBarZone = 40; // an app bar starting this close to the window's top is the page's own

QFont nameFont()
{
    return AppFont::font(18, QFont::Bold);
}

constexpr int kGreetingPx = 14;

QFont greetingFont()
{
    return AppFont::font(kGreetingPx);
}

QFont holidayBannerOverlayEmojiFont()
{
    return AppFont::emojiFont(24);
}

qreal greetingLineHeight()
{
    return greetingFont().pixelSize() * 1.3;
}

// Replaces whatever alpha the colour had rather than multiplying it; the argument is a copy, so
// the caller's colour stays as it was.
QColor holidayBannerOverlayWithAlpha(QColor c, qreal a)
{
    c.setAlphaF(float(a));
    return c;
}
} // namespace

HolidayBannerOverlay::HolidayBannerOverlay(HolidayInfo holiday, std::function<void()> onDismiss, QWidget *parent)
    : QWidget(parent), m_holiday(std::move(holiday)), m_onDismiss(std::move(onDismiss)),
      m_createdMs(fw::Clock::instance().nowMs())
{
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::PointingHandCursor);
    // The layer paints with progress 1.0, the settled look, so it must not be drawn while the
    // entrance still runs.
    m_card = new CachedLayer(this, [this](QPainter &p) { paintCard(p, 1.0); });
    if (parent)
        parent->installEventFilter(this);
    place();
    scheduleFrame();
}

HolidayBannerOverlay::~HolidayBannerOverlay()
{
    // Shown once a run: the shadow of a card that goes while still dropping in goes with it, and
    // the heap hands back the card's pictures once they are freed.
    BoxShadowPainter::forget(cardRect(), kHolidayBannerOverlayRadius, cardShadows(), devicePixelRatioF());
    fw::releaseFreedHeapWhenIdle();
}

// Painting and forgetting both take the shadow from here, so the two calls describe the same one.
QList<BoxShadow> HolidayBannerOverlay::cardShadows() const
{
    return { BoxShadow{ holidayBannerOverlayWithAlpha(QColor::fromRgba(m_holiday.color), 0.4), 16, QPointF(0, 6), 0 } };
}

// What is left beside the badge, the close sign, both paddings and two gaps: a 400 px card leaves
// 400 - 32 - 48 - 32 - 32 = 256. The floor of 40 matters on the narrowest card, where 120 px would
// give -24.
int HolidayBannerOverlay::textWidthFor(int cardWidth) const
{
    return std::max(40,
        cardWidth - 2 * kHolidayBannerOverlayPadding - kBadge - kHolidayBannerOverlayGap - kHolidayBannerOverlayGap
            - kClose);
}

// Wraps the greeting into at most two lines. Height and painting both use this result, so they
// agree on the number of lines.
QStringList HolidayBannerOverlay::greetingLinesFor(int textWidth) const
{
    const QFont font = greetingFont();
    QTextLayout layout(m_holiday.greeting, font);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before textLength() is read, because setting it is what decides
        // where the line breaks.
        line.setLineWidth(textWidth);
        if (lines.size() == 1) {
            // The second line takes the rest of the text, cut to fit.
            lines << QFontMetrics(font).elidedText(m_holiday.greeting.mid(line.textStart()), Qt::ElideRight, textWidth);
            break;
        }
        lines << m_holiday.greeting.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

QStringList HolidayBannerOverlay::greetingLines() const
{
    return greetingLinesFor(textWidthFor(int(cardRect().width())));
}

// The taller of badge and text block, plus padding. With a name 24 px high, two greeting lines
// need 24 + 4 + 36.4 = 64.4, rounded up to 65, so the card is 97 high; one line needs 46.2, less
// than the badge's 48, so it is 80.
int HolidayBannerOverlay::cardHeight(int cardWidth) const
{
    const qreal nameHeight = QFontMetricsF(nameFont()).height();
    const qsizetype lines = std::max<qsizetype>(1, greetingLinesFor(textWidthFor(cardWidth)).size());
    const qreal text = nameHeight + 4 + lines * greetingLineHeight();
    return int(std::ceil(std::max<qreal>(kBadge, text))) + 2 * kHolidayBannerOverlayPadding;
}

// In an 800 px wide parent without an app bar the card spans 16 to 784, and the widget starts at x
// 4 and is 792 wide to hold the shadow. The width is settled first because the greeting's
// wrapping, and so the height, depends on it.
void HolidayBannerOverlay::place()
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    const QRect bar = topAppBar();
    int left = kHolidayBannerOverlaySide;
    int right = host->width() - kHolidayBannerOverlaySide;
    if (!bar.isEmpty()) {
        left = std::max(left, bar.left());
        // QRect::right() is the last pixel inside the rectangle, so one is added to get the edge
        // after it; bottom() is treated the same way below.
        right = std::min(right, bar.right() + 1);
    }
    const int cardWidth = std::max(120, right - left);
    const int h = cardHeight(cardWidth);
    const int top = bar.isEmpty() ? 0 : bar.bottom() + 1;
    setGeometry(left - kShadowSide, top + kHolidayBannerOverlayTop - kShadowTop, cardWidth + 2 * kShadowSide,
        h + kShadowTop + kShadowBottom);
}

QRect HolidayBannerOverlay::topAppBar() const
{
    // The app bar at the top of the page on screen stays usable: the card drops in under it.
    QWidget *host = parentWidget();
    QRect out;
    for (UnifiedAppBar *bar : host->findChildren<UnifiedAppBar *>()) {
        if (!bar->isVisibleTo(host))
            continue;
        const QRect r(bar->mapTo(host, QPoint(0, 0)), bar->size());
        // Bars starting 40 px or lower belong to something further down the page and are passed
        // over. Among the rest the one reaching lowest wins; an empty QRect has bottom -1, so the
        // first match replaces it.
        if (r.top() < kAppBarZone && r.bottom() > out.bottom())
            out = r;
    }
    return out;
}

// Splits a line where it changes between text and emoji, since the two are drawn in different
// fonts: "Hi 🎄!" becomes "Hi ", "🎄" and "!". Walking by grapheme keeps surrogate pairs and joined
// sequences in one piece.
QList<HolidayBannerOverlay::TextRun> HolidayBannerOverlay::textRuns(const QString &line)
{
    QList<TextRun> runs;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end != -1; end = graphemes.toNextBoundary()) {
        const QString cluster = line.mid(start, end - start);
        const char32_t first = cluster.toUcs4().value(0);
        // Pictographs, and symbols asked in their emoji form or joined into a sequence.
        const bool emoji = first >= 0x1F000 || cluster.contains(QChar(0xFE0F)) || cluster.contains(QChar(0x200D));
        if (!runs.isEmpty() && runs.last().emoji == emoji)
            runs.last().text += cluster;
        else
            runs.append({ cluster, emoji });
        start = end;
    }
    return runs;
}

QRectF HolidayBannerOverlay::cardRect() const
{
    return QRectF(rect()).adjusted(kShadowSide, kShadowTop, -kShadowSide, -kShadowBottom);
}

// Places the close sign 10 px from the card's right edge. It is only a place to paint: the mouse
// handlers accept a tap anywhere on the card.
QRectF HolidayBannerOverlay::closeRect() const
{
    const QRectF card = cardRect();
    return QRectF(
        card.right() - kHolidayBannerOverlayPadding - kClose + 6, card.center().y() - kClose / 2.0, kClose, kClose);
}

// Progress comes from elapsed time, not from counted frames, so a late frame skips ahead instead
// of lengthening the entrance.
double HolidayBannerOverlay::entrance() const
{
    const qint64 elapsed = fw::Clock::instance().nowMs() - m_createdMs;
    return std::clamp(double(elapsed) / entranceMs, 0.0, 1.0);
}

void HolidayBannerOverlay::scheduleFrame()
{
    fw::Clock::instance().singleShot(16, this, [this] {
        // Asked for before the check, so the callback that finds the entrance over still causes
        // one last paint, the one that shows the card at full size and moves it to the layer.
        update();
        if (entrance() < 1.0)
            scheduleFrame();
    });
}

// Only watches the parent: the event goes on to it as usual. A new width can rewrap the greeting,
// so position and height are worked out again.
bool HolidayBannerOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void HolidayBannerOverlay::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton && cardRect().contains(event->position());
    // A press on the shadow margin or with another button is left unaccepted, so Qt offers it to
    // the parent below.
    event->setAccepted(m_pressed);
}

void HolidayBannerOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    const bool tapped = m_pressed && cardRect().contains(event->position());
    m_pressed = false;
    if (!tapped || !m_onDismiss)
        return;
    // An exception must not travel out through Qt's event delivery, so it is logged and stopped
    // here.
    try {
        m_onDismiss();
    } catch (...) {
        fw::toolkitLog(QStringLiteral("HOLIDAY BANNER DISMISS FAILED"), true);
    }
}

void HolidayBannerOverlay::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const double t = entrance();
    // Once in, the card over the page is the same for every repaint of what lies under it (a tab
    // switch, a scroll): its shadow, gradient and wrapped greeting are painted once.
    if (t >= 1.0) {
        // Read before draw(), which may fill the layer; comparing before and after runs the
        // clean-up only when the layer is newly kept, not on every repaint.
        const bool first = !m_card->isKept();
        m_card->draw(p, event->region());
        // The layer holds the shadow from here on: the window-wide pixmap the entrance drew it
        // from goes, and the heap hands it back.
        if (first && m_card->isKept()) {
            BoxShadowPainter::forget(cardRect(), kHolidayBannerOverlayRadius, cardShadows(), devicePixelRatioF());
            fw::releaseFreedHeapWhenIdle();
        }
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    paintCard(p, t);
}

// Draws the whole card at progress t: at 0 it is transparent and at 80% size, at 1 opaque and at
// exact size. In between, the elastic curve carries the scale briefly past 1 before it settles.
void HolidayBannerOverlay::paintCard(QPainter &p, double t) const
{
    p.setRenderHint(QPainter::TextAntialiasing);
    QEasingCurve elastic(QEasingCurve::OutElastic);
    elastic.setPeriod(0.4);
    const double scale = 0.8 + 0.2 * elastic.valueForProgress(t);
    p.setOpacity(QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(t));
    const QRectF card = cardRect();
    // Moving the centre to the origin and back makes the card scale about its own middle instead
    // of the widget's corner.
    p.translate(card.center());
    p.scale(scale, scale);
    p.translate(-card.center());

    const QColor colour = QColor::fromRgba(m_holiday.color);
    BoxShadowPainter::paint(p, card, kHolidayBannerOverlayRadius, cardShadows());
    QLinearGradient fill(card.topLeft(), card.bottomRight());
    fill.setColorAt(0, holidayBannerOverlayWithAlpha(colour, 0.95));
    fill.setColorAt(1, holidayBannerOverlayWithAlpha(colour, 0.8));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(card, kHolidayBannerOverlayRadius, kHolidayBannerOverlayRadius);

    const QRectF badge(card.left() + kHolidayBannerOverlayPadding, card.center().y() - kBadge / 2.0, kBadge, kBadge);
    p.setBrush(holidayBannerOverlayWithAlpha(Qt::white, 0.2));
    p.drawRoundedRect(badge, kBadge / 2.0, kBadge / 2.0);
    p.setFont(holidayBannerOverlayEmojiFont());
    p.setPen(Qt::white);
    TextPaint::draw(p, badge, Qt::AlignCenter, m_holiday.emoji);

    const qreal textLeft = badge.right() + kHolidayBannerOverlayGap;
    const int textWidth = textWidthFor(int(card.width()));
    const QStringList lines = greetingLinesFor(textWidth);
    const qreal nameHeight = QFontMetricsF(nameFont()).height();
    // Same sum as in cardHeight(), so the centred block stays inside the padding: 64.4 px of text
    // in a 97 px card starts 16.3 px below its top.
    const qreal blockHeight = nameHeight + 4 + std::max<qsizetype>(1, lines.size()) * greetingLineHeight();
    qreal y = card.center().y() - blockHeight / 2;
    p.setFont(nameFont());
    TextPaint::draw(p, QRectF(textLeft, y, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(nameFont()).elidedText(m_holiday.name, Qt::ElideRight, textWidth));
    y += nameHeight + 4;
    p.setFont(greetingFont());
    p.setPen(holidayBannerOverlayWithAlpha(Qt::white, 0.9));
    for (const QString &line : lines) {
        qreal x = textLeft;
        for (const TextRun &run : textRuns(line)) {
            const QFont font = run.emoji ? AppFont::emojiFont(kGreetingPx) : greetingFont();
            p.setFont(font);
            const qreal width = QFontMetricsF(font).horizontalAdvance(run.text);
            // Lines were broken using the greeting font, but emoji runs advance by the emoji
            // font's width, so x may pass the text's right edge; the clamp keeps the rectangle's
            // width from going negative.
            TextPaint::draw(p, QRectF(x, y, std::max<qreal>(0, textLeft + textWidth - x), greetingLineHeight()),
                Qt::AlignLeft | Qt::AlignVCenter, run.text);
            x += width;
        }
        y += greetingLineHeight();
    }

    const QRectF close = closeRect();
    AppIcon::paint(p, Icons::close, QRectF(close.center() - QPointF(10, 10), QSizeF(20, 20)), Qt::white);
}
