/*
 * Shows one of three stacked widgets at the top of the page, and paints the greeting card that is
 * one of them. sync() chooses from the controller's loading flag and banner list; it runs once at
 * construction and again when either of them notifies. The section's height follows from its
 * width, with a blank strip kept below the stack. The greeting card reads the welcome data afresh
 * at each paint, so a tap only asks the controller for a new message and the change of that data
 * brings the repaint.
 */
#include "modules/feeds/views/home_banner_section.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "modules/feeds/feeds_controller.h"
#include "widgets/banner/banner_widget.h"
#include "widgets/custom_shimmer_widget.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {
// Blank strip below the stack. heightForWidth() adds it and resizeEvent() takes it off again, so
// both must use the same value for the stack to keep its aspect ratio.
constexpr int kHomeBannerSectionGap = 16;
} // namespace

// The controller may be null: nothing is bound then, and the section stays on the greeting card.
HomeBannerSection::HomeBannerSection(FeedsController *controller, qreal aspectRatio, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_aspectRatio(aspectRatio)
{
    setObjectName(QStringLiteral("HomeBannerSection"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Placed by hand: a layout of its own would take over the section's height rule.
    m_holder = new QWidget(this);
    m_stack = new QStackedLayout(m_holder);
    const bool dark = DesignTokens::isDark();
    m_skeleton = CustomShimmerWidget::fillingBlock(dark ? QColor(Palette::darkCard) : QColor(Palette::grey200),
        ShimmerShape::rounded(24), CustomShimmerWidget::skeletonBase(dark), CustomShimmerWidget::skeletonHighlight(dark));
    m_stack->addWidget(m_skeleton);
    m_greeting = new GreetingCard(controller);
    m_stack->addWidget(m_greeting);
    if (controller) {
        // Both sources lead to the same sync(), which reads all values anew, so it does not matter
        // which one changed or in what order.
        fw::bindView(this, {controller->isLoadingBanners.notifier(), controller->banners.notifier()}, [this] { sync(); });
    }
    // Called directly so that a page is chosen even without a controller, when no binding exists.
    sync();
}

// The order of the tests matters. Loading comes before the list, so banners already held give way
// to the skeleton during a reload, and an empty list means the greeting card only once loading is
// over.
void HomeBannerSection::sync()
{
    if (!m_controller) {
        m_shown = Shown::greeting;
    } else if (m_controller->isLoadingBanners.value()) {
        m_shown = Shown::skeleton;
    } else if (m_controller->banners.isEmpty()) {
        m_shown = Shown::greeting;
    } else {
        m_shown = Shown::banners;
    }
    // The carousel is made once and kept; after a later spell of skeleton or greeting the same
    // widget comes back.
    if (m_shown == Shown::banners && !m_banners) {
        // Made when first shown, so its automatic turning starts with the banners it shows.
        m_banners = new BannerWidget(m_controller->banners);
        m_stack->addWidget(m_banners);
    }
    // The casts give the branches a common pointer type. m_banners cannot be null in the last
    // branch, since the block above has just made sure of it.
    QWidget *target = m_shown == Shown::skeleton ? m_skeleton
                      : m_shown == Shown::greeting ? static_cast<QWidget *>(m_greeting)
                                                   : static_cast<QWidget *>(m_banners);
    m_stack->setCurrentWidget(target);
}

void HomeBannerSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The lower bound keeps the height from turning negative when the section is squeezed below
    // the gap.
    m_holder->setGeometry(0, 0, width(), std::max(0, height() - kHomeBannerSectionGap));
}

int HomeBannerSection::heightForWidth(int width) const
{
    // The ratio must not be zero. The quotient is cut to whole pixels: 333 wide at a ratio of 2.5
    // gives 133 (from 133.2) plus 16, so 149.
    return int(width / m_aspectRatio) + kHomeBannerSectionGap;
}

QSize HomeBannerSection::sizeHint() const
{
    return {640, heightForWidth(640)};
}

GreetingCard::GreetingCard(FeedsController *controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("GreetingCard"));
    setCursor(Qt::PointingHandCursor);
    if (controller)
        fw::ever(controller->welcomeData, this, [this](const WelcomeData &) { update(); });
    // No colours are cached: paintEvent() asks for the theme each time, so a repaint is all that a
    // theme change needs.
    ThemeWatch::onThemeChanged(this, [this] { update(); });
}

QString GreetingCard::greeting() const
{
    // The QPointer turns null when the controller is destroyed, so a card that outlives it reports
    // an empty text.
    return m_controller ? m_controller->welcomeData.value().greeting : QString();
}

QString GreetingCard::motto() const
{
    return m_controller ? m_controller->welcomeData.value().motto : QString();
}

namespace {
/// Draws `text` on at most two lines within `width`, the second cut with an ellipsis; returns the height used.
qreal drawTwoLineText(QPainter &p, const QString &text, const QFont &font, qreal x, qreal y, qreal width,
                      qreal lineHeight)
{
    p.setFont(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The second line takes all the text that is left, not just what the layout would fit on
        // it, so that the elision can tell whether something must be cut. A remainder that fits
        // comes back unchanged.
        if (lines.size() == 1) {
            lines << QFontMetricsF(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    for (int i = 0; i < lines.size(); ++i)
        TextPaint::draw(
            p, QRectF(x, y + i * lineHeight, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
    // The caller moves its position down by this: two lines of 45 return 90, one line returns 45.
    return lines.size() * lineHeight;
}
} // namespace

// Paints back to front: gradient, circles, book and star, then the texts. The text block is
// measured as a whole before anything of it is drawn, because its height decides where it starts;
// from there y runs down as the drawing position.
void GreetingCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool dark = DesignTokens::isDark();
    const QRectF box = rect();
    QPainterPath shape;
    shape.addRoundedRect(box, 24, 24);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, dark ? QColor(Palette::tailwindIndigo700) : QColor(Palette::tailwindBlue500));
    gradient.setColorAt(1, dark ? QColor(Palette::tailwindCyan600) : QColor(Palette::tailwindBlue400));
    p.fillPath(shape, gradient);
    // The circles reach past the card's edge and must be cut to its rounded corners. The matching
    // restore ends the clip and also drops the book's transform and opacity.
    p.save();
    p.setClipPath(shape);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::withAlpha(Qt::white, 30));
    p.drawEllipse(QPointF(box.right() - 40, box.top() + 20), box.height() * 0.45, box.height() * 0.45);
    p.setBrush(Palette::withAlpha(Qt::white, 20));
    p.drawEllipse(QPointF(box.right() - box.height() * 0.9, box.bottom()), box.height() * 0.3, box.height() * 0.3);
    // The book leans in the right part of the card; the texts keep to the left of it.
    QTransform lean;
    // Moving first and turning second makes the book lean about its own centre, as its rectangle
    // is centred on the origin.
    lean.translate(box.right() - box.height() * 0.42, box.center().y());
    lean.rotate(-15);
    const qreal bookSide = box.height() * 0.55;
    const QRectF book(-bookSide / 2, -bookSide / 2, bookSide, bookSide);
    // The left edge of the turned book in card coordinates, taken from the bounding box of the
    // rotated square. The square is first shrunk by a twelfth of its side on each edge, so the
    // texts may come a little closer than the full icon box would allow.
    const qreal bookLeft = lean.mapRect(book.adjusted(bookSide / 12, bookSide / 12, -bookSide / 12, -bookSide / 12)).left();
    p.setTransform(lean, true);
    p.setOpacity(0.22);
    AppIcon::paint(p, Icons::menu_book, book, Qt::white);
    p.restore();
    p.setOpacity(0.8);
    AppIcon::paint(p, Icons::star, QRectF(box.right() - box.height() * 0.22, box.top() + 18, 18, 18),
        Palette::withAlpha(Qt::white, 200));
    // The star's opacity was set after the restore, so it has to be reset by hand or the texts
    // would be drawn faded too.
    p.setOpacity(1);

    // One copy serves both measuring and drawing, so the two cannot disagree. Without a controller
    // it is a default-constructed value.
    const WelcomeData data = m_controller ? m_controller->welcomeData.value() : WelcomeData{};
    QFont chipFont = AppFont::font(AppFont::basePixelSize);
    chipFont.setPixelSize(AppFont::scaledPixels(12));
    chipFont.setWeight(QFont::DemiBold);
    QFont greetingFont = AppFont::font(AppFont::basePixelSize);
    greetingFont.setPixelSize(AppFont::scaledPixels(32));
    greetingFont.setWeight(QFont::ExtraBold);
    greetingFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    QFont mottoFont = AppFont::font(AppFont::basePixelSize);
    mottoFont.setPixelSize(AppFont::scaledPixels(15));
    mottoFont.setWeight(QFont::Medium);

    const qreal inset = 24;
    // Ends 8 px before the book, or at the right inset if that comes first. For a card of 600 by
    // 200 the book's left edge is near 460, leaving about 428 for the texts. The floor of 1 keeps
    // the width positive on very narrow cards.
    const qreal textWidth = std::max<qreal>(1, std::min(box.width() - 2 * inset, bookLeft - 8 - inset));
    // Label, 14 for the icon, 6 between them and 20 of padding. A label 60 wide makes a chip of
    // 100; its text box starts 30 in and is 64 wide, which leaves 4 to spare.
    const qreal chipWidth = QFontMetricsF(chipFont).horizontalAdvance(data.subtitle) + 14 + 6 + 20;
    // Line boxes grow with the text scale, or scaled text would be cut at the top.
    const qreal chipHeight = std::max<qreal>(26, QFontMetricsF(chipFont).height() + 8);
    // Lines as high as their face draws them: the Cyrillic greeting's face stands taller than 1.2 em.
    const qreal greetingLine = std::max<qreal>(greetingFont.pixelSize() * 1.2, QFontMetricsF(greetingFont).height());
    const qreal mottoLine = std::max<qreal>(mottoFont.pixelSize() * 1.4, QFontMetricsF(mottoFont).height());
    // A forecast of the lines drawTwoLineText() will use. The widths compared here must be the
    // ones passed to it below, including the motto's cap of 400, or the block would be centred for
    // the wrong height.
    const int greetingLines = QFontMetricsF(greetingFont).horizontalAdvance(data.greeting) > textWidth ? 2 : 1;
    const int mottoLines = QFontMetricsF(mottoFont).horizontalAdvance(data.motto) > std::min<qreal>(400, textWidth) ? 2 : 1;
    const qreal total = chipHeight + 16 + greetingLines * greetingLine + 8 + mottoLines * mottoLine;
    // Centred, but not above the inset: in a card 200 high a block of 120 starts at 40, while one
    // of 160 would start at 20 and is moved down to 24.
    qreal y = std::max(inset, box.center().y() - total / 2);

    QPainterPath chip;
    chip.addRoundedRect(QRectF(inset, y, chipWidth, chipHeight), 13, 13);
    p.fillPath(chip, Palette::withAlpha(Qt::white, 50));
    AppIcon::paint(p, Icons::wb_sunny, QRectF(inset + 10, y + 6, 14, 14), Qt::white);
    p.setFont(chipFont);
    p.setPen(Qt::white);
    TextPaint::draw(
        p, QRectF(inset + 30, y, chipWidth - 36, chipHeight), Qt::AlignVCenter | Qt::AlignLeft, data.subtitle);
    y += chipHeight + 16;
    p.setPen(Qt::white);
    y += drawTwoLineText(p, data.greeting, greetingFont, inset, y, textWidth, greetingLine);
    y += 8;
    p.setPen(Palette::withAlpha(Qt::white, 230));
    drawTwoLineText(p, data.motto, mottoFont, inset, y, std::min<qreal>(400, textWidth), mottoLine);
}

void GreetingCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A release after dragging off the card does not count as a tap.
    if (event->button() == Qt::LeftButton && m_controller && rect().contains(event->position().toPoint()))
        m_controller->updateWelcomeMessage();
}
