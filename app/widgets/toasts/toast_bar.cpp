/*
 * Shows one toast as a self-painted bar that slides in, waits and slides out. The first show event
 * takes the backdrop, starts the timer and runs two animations that write m_progress and
 * m_iconOpacity; paintEvent turns these and the drag offset into the picture. The timer, a swipe
 * or a caller leads to leave, which acts once and ends in removeFromLayer. Measuring and painting
 * share the paddings, the fonts and textHeight, so a change to one side has to be made on the
 * other too.
 */
#include "widgets/toasts/toast_bar.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/contrast.h"
#include "design/design_tokens.h"
#include "design/text_paint.h"
#include "framework/app_window.h"
#include "framework/clock.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "framework/toast_layer.h"
#include "widgets/image_blur.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {
// Room around the bar for the overshoot of the back curves.
constexpr int kInset = 4;
constexpr qreal kToastBarRadius = 14;
constexpr int kToastBarPadH = 16;
constexpr int kPadV = 12;
constexpr int kIconSize = 28;
constexpr int kIconGap = 12;
constexpr int kLineGap = 2;
constexpr int kToastBarTitlePx = 15;
constexpr int kMessagePx = 14;
constexpr qreal kTintOpacity = 0.15;
// How far the bar travels while sliding in or out, as a share of its height.
constexpr qreal kSlideShare = 0.6;
// A drag further than this (sideways, or upwards) swipes the bar away.
constexpr int kSwipeX = 80;
constexpr int kSwipeUp = 30;
constexpr int kPulseMs = 1000;

// Shared by all bars and read again in leave, so a change also affects how bars already on screen
// go away.
bool s_animationsEnabled = true;

IconName toastBarIcon(ToastType type)
{
    switch (type) {
    case ToastType::success:
        return Icons::check_circle;
    case ToastType::error:
        return Icons::error;
    case ToastType::warning:
        return Icons::warning;
    case ToastType::info:
        return Icons::info;
    case ToastType::loading:
        return Icons::hourglass_empty;
    }
    // Covers a value outside the enumerators, which the switch lets through.
    return Icons::info;
}

int textHeight(const QFont &font, int width, const QString &text)
{
    const QFontMetrics metrics(font);
    // An empty message still takes its line, as tall as a Chinese one (the CJK face's line is
    // taller than the Latin face's).
    const QString measured = text.isEmpty() ? QStringLiteral("中") : text;
    // The huge height lets the text wrap onto as many lines as it needs, and the minimum of 1
    // keeps the rectangle valid when the bar is narrower than its paddings.
    return metrics.boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, measured).height();
}
} // namespace

void ToastBar::setAnimationsEnabled(bool enabled)
{
    s_animationsEnabled = enabled;
}

ToastBar::ToastBar(QString title, QString message, ToastType type, int durationMs, QWidget *parent)
    : QWidget(parent), m_title(std::move(title)), m_message(std::move(message)), m_type(type),
      m_style(ToastTypeStyle::of(type)), m_durationMs(std::max(0, durationMs))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("ToastBar"));
    setAccessibleName(m_title);
    setAccessibleDescription(m_message);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells a layout to ask heightForWidth, since wrapped text makes the height depend on the
    // width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

ToastBar::~ToastBar() = default;

QFont ToastBar::titleFont() const
{
    // The scale is read on each call and the font is not cached, so a changed text scale counts
    // from the next measuring or painting.
    QFont f = font();
    f.setPixelSize(AppFont::scaledPixels(kToastBarTitlePx));
    f.setWeight(QFont::Bold);
    return f;
}

QFont ToastBar::messageFont() const
{
    QFont f = font();
    f.setPixelSize(AppFont::scaledPixels(kMessagePx));
    return f;
}

QSize ToastBar::sizeHint() const
{
    return {preferredWidth, heightForWidth(preferredWidth)};
}

QSize ToastBar::minimumSizeHint() const
{
    return {160, heightForWidth(160)};
}

int ToastBar::heightForWidth(int width) const
{
    // At the preferred 420 this leaves 420 - 8 - 32 - 28 - 12 = 340 pixels, the same width
    // textRect gives. If the two differed, the painted text would wrap unlike the measured text
    // and could be cut off.
    const int textWidth = width - 2 * kInset - 2 * kToastBarPadH - kIconSize - kIconGap;
    const int text = textHeight(titleFont(), textWidth, m_title) + kLineGap
                     + textHeight(messageFont(), textWidth, m_message);
    // Text 40 pixels high gives 8 + 24 + 40 = 72. Text lower than the icon gives 8 + 24 + 28 = 60,
    // so the icon is never cut.
    return 2 * kInset + 2 * kPadV + std::max(kIconSize, text);
}

QRectF ToastBar::barRect() const
{
    return QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
}

QRect ToastBar::textRect(const QRectF &bar) const
{
    const QRect r = bar.toRect();
    return r.adjusted(kToastBarPadH + kIconSize + kIconGap, kPadV, -kToastBarPadH, -kPadV);
}

void ToastBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget can be shown again after being hidden; a second pass would start another timer and
    // another pair of animations.
    if (m_started)
        return;
    m_started = true;
    // Moves and resizes before the first show left no picture, because refreshBackdrop drops it
    // for a bar that is not visible.
    refreshBackdrop();
    // The time counts from the first show and includes the slide in. If it ends before the slide
    // does, leave turns the bar back midway.
    fw::Clock::instance().singleShot(m_durationMs, this, [this] { leave(); });
    if (!s_animationsEnabled) {
        m_progress = 1;
        return;
    }
    m_slide = new QVariantAnimation(this);
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);
    m_slide->setDuration(animationMs);
    // OutBack runs past 1 before it settles, so the bar dips a little below its place and comes
    // back up.
    m_slide->setEasingCurve(QEasingCurve::OutBack);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toReal();
        update();
    });
    m_slide->start();

    m_pulse = new QVariantAnimation(this);
    // Fades from full to half and back within one loop; equal first and last values keep the
    // endless repeat from jumping.
    m_pulse->setKeyValueAt(0.0, 1.0);
    m_pulse->setKeyValueAt(0.5, 0.5);
    m_pulse->setKeyValueAt(1.0, 1.0);
    m_pulse->setDuration(kPulseMs);
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_iconOpacity = v.toReal();
        update();
    });
    m_pulse->start();
}

// The timer, a swipe and outside callers can all get here, and only the first call has an effect.
void ToastBar::leave()
{
    if (m_leaving)
        return;
    m_leaving = true;
    if (!s_animationsEnabled || !isVisible()) {
        removeFromLayer();
        return;
    }
    if (m_slide)
        m_slide->stop();
    else
        m_slide = new QVariantAnimation(this);
    // Drops the slide-in's connection; otherwise each step of the way out would set the progress
    // and ask for a repaint twice.
    m_slide->disconnect(this);
    // Starting from the current progress avoids a jump: a bar caught at 0.4 on its way in goes
    // back from 0.4.
    m_slide->setStartValue(m_progress);
    m_slide->setEndValue(0.0);
    m_slide->setDuration(animationMs);
    m_slide->setEasingCurve(QEasingCurve::InBack);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toReal();
        update();
    });
    connect(m_slide, &QVariantAnimation::finished, this, [this] { removeFromLayer(); });
    m_slide->start();
}

void ToastBar::removeFromLayer()
{
    if (auto *layer = qobject_cast<fw::ToastLayer *>(parentWidget()); layer && layer->dismiss(this)) {
        // The layer has laid out without us already. Should it be destroyed before our deferred
        // delete runs, our destruction must not call back into it.
        disconnect(this, nullptr, layer, nullptr);
        return;
    }
    // Reached without a toast layer as parent, or when the layer did not dismiss the bar. The
    // deletion is deferred because this can run inside a signal of the bar's own animation.
    hide();
    deleteLater();
}

void ToastBar::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    refreshBackdrop();
}

void ToastBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refreshBackdrop();
}

void ToastBar::refreshBackdrop()
{
    auto *appWindow = qobject_cast<fw::AppWindow *>(window());
    const QRect bar = barRect().toRect();
    // Without a picture, paintEvent still draws the surface and the tint, so the bar stays
    // readable.
    if (!appWindow || !isVisible() || bar.isEmpty()) {
        m_backdrop = {};
        return;
    }
    // Snapshot the page (and an open dialog) a blur radius beyond the bar, so its edges blur in
    // real surroundings, then keep only the part under the bar.
    const int reach = int(std::ceil(backdropSigma * 3));
    // With sigma 15 the reach is 45. A bar at (10, 8) would ask for a snapshot from (-35, -37),
    // which the window cuts to (0, 0); the offset of the bar within the snapshot is then (10, 8)
    // rather than (45, 45), and so it is computed below from the cut area.
    const QRect barInWindow(mapTo(appWindow, bar.topLeft()), bar.size());
    const QRect area = barInWindow.adjusted(-reach, -reach, reach, reach) & appWindow->rect();
    if (area.isEmpty()) {
        m_backdrop = {};
        return;
    }
    const qreal dpr = devicePixelRatioF();
    // The image is sized in device pixels but painted in logical ones: at a ratio of 2, an area of
    // 490 by 150 needs 980 by 300.
    QImage shot((QSizeF(area.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    shot.setDevicePixelRatio(dpr);
    // Spots that no layer paints take the window's colour, so that no transparency is blurred into
    // the picture.
    shot.fill(appWindow->palette().color(QPalette::Window));
    {
        QPainter painter(&shot);
        // The page goes first and the modal layer over it, so an open dialog covers the page in
        // the snapshot as well.
        for (QWidget *layer : {static_cast<QWidget *>(appWindow->routeHost()),
                               static_cast<QWidget *>(appWindow->modalLayer())}) {
            if (!layer || !layer->isVisible())
                continue;
            const QRect source(layer->mapFrom(appWindow, area.topLeft()), area.size());
            // render places the region's top-left corner at the target point, so the area's corner
            // lands at the image's origin.
            layer->render(&painter, QPoint(), QRegion(source));
        }
    }
    const QImage blurred = ImageBlur::gaussian(shot, backdropSigma);
    const QPoint offset = barInWindow.topLeft() - area.topLeft();
    // copy counts in device pixels, so the logical offset and size are multiplied by the ratio
    // first.
    m_backdrop = blurred.copy(QRectF(QPointF(offset) * dpr, QSizeF(bar.size()) * dpr).toRect());
    m_backdrop.setDevicePixelRatio(dpr);
    update();
}

void ToastBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(std::clamp(m_progress, 0.0, 1.0));
    const QRectF bar = barRect();
    // The progress is used unclamped here, unlike for the opacity, so the overshoot shows as
    // movement. A bar 100 high starts 60 pixels up at progress 0 and is still 30 up at 0.5.
    painter.translate(m_drag.x(), (1 - m_progress) * -bar.height() * kSlideShare + m_drag.y());

    QPainterPath shape;
    shape.addRoundedRect(bar, kToastBarRadius, kToastBarRadius);
    painter.save();
    // The backdrop is a plain rectangle; the clip gives it the bar's round corners.
    painter.setClipPath(shape);
    if (!m_backdrop.isNull())
        painter.drawImage(bar.topLeft(), m_backdrop);
    painter.fillPath(shape, DesignTokens::floatingSurface(DesignTokens::isDark()));
    painter.fillPath(shape, withOpacity(m_style.colour, kTintOpacity));
    painter.restore();

    const QRectF icon(bar.left() + kToastBarPadH, bar.center().y() - kIconSize / 2.0, kIconSize, kIconSize);
    painter.save();
    // Multiplying keeps the icon fading along with the bar while it pulses.
    painter.setOpacity(painter.opacity() * m_iconOpacity);
    paintIcon(painter, icon);
    painter.restore();

    const QRect text = textRect(bar);
    const QFont title = titleFont();
    const int titleHeight = textHeight(title, text.width(), m_title);
    painter.setPen(textColour());
    painter.setFont(title);
    TextPaint::draw(painter, QRect(text.left(), text.top(), text.width(), titleHeight), Qt::TextWordWrap, m_title);
    painter.setFont(messageFont());
    TextPaint::draw(painter,
        QRect(text.left(), text.top() + titleHeight + kLineGap, text.width(), text.height() - titleHeight - kLineGap),
        Qt::TextWordWrap, m_message);
}

QColor ToastBar::fillOver(const QColor &under) const
{
    // Layers surface and tint in the order paintEvent fills them. If one changes without the
    // other, textColour checks its contrast against a colour that is not on screen.
    const bool dark = DesignTokens::isDark();
    return Contrast::over(
        withOpacity(m_style.colour, kTintOpacity), Contrast::over(DesignTokens::floatingSurface(dark), under));
}

QColor ToastBar::textColour() const
{
    // The blur may put anything from black to white under the surface.
    return Contrast::readableOn(m_style.textColour, { fillOver(Qt::black), fillOver(Qt::white) },
        DesignTokens::mainText(DesignTokens::isDark()));
}

void ToastBar::paintIcon(QPainter &painter, const QRectF &box) const
{
    AppIcon::paint(painter, toastBarIcon(m_type), box, m_style.colour);
}

void ToastBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_leaving) {
        // An ignored press goes on to the parent widget, so other buttons and a bar already
        // leaving do not hold it up.
        event->ignore();
        return;
    }
    m_pressed = true;
    m_pressPos = event->position().toPoint();
    event->accept();
}

void ToastBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || m_leaving)
        return;
    // Dragging shifts only the painting and not the widget, so positions keep their origin and the
    // distance does not feed back into itself.
    const QPoint delta = event->position().toPoint() - m_pressPos;
    // Sideways either way, but only upwards: the bar sits at the top edge.
    m_drag = QPoint(delta.x(), std::min(0, delta.y()));
    update();
}

void ToastBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    event->accept();
    // Going 81 sideways or 31 up sends the bar away, while exactly 80 or 30 lets it spring back.
    // On a swipe m_drag is kept, so the bar leaves from where it was let go.
    if (std::abs(m_drag.x()) > kSwipeX || m_drag.y() < -kSwipeUp) {
        leave();
        return;
    }
    m_drag = {};
    update();
}
