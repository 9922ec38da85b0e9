/*
 * Draws a tick box and a sentence with two links on one line, and turns clicks into the owner's
 * callbacks. The sentence is cut into spans whose rectangles serve both painting and hit testing,
 * so what is drawn and what can be clicked agree. A click on the box only calls the toggle
 * callback; the tick itself changes through setChecked. A large text scale first asks the layout
 * for more width, then shrinks the font.
 */
#include "widgets/account/auth_agreement_row.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
// Odd positions are the links, drawn bold, and even ones plain text. The parity tests and the
// fixed indexes 0, 1 and 3 below depend on this order.
const QStringList kSpans = {QStringLiteral("我已阅读并同意 "), QStringLiteral("《用户协议》"), QStringLiteral(" 和 "),
                            QStringLiteral("《隐私政策》")};
constexpr qreal kAuthAgreementRowGap = 8;
} // namespace

AuthAgreementRow::AuthAgreementRow(Actions actions, QWidget *parent) : QWidget(parent), m_actions(std::move(actions))
{
    // Without tracking, move events come only while a button is held, and the cursor would not
    // change on hover.
    setMouseTracking(true);
    m_fill.setDuration(toggleMs);
    m_fill.setStartValue(0.0);
    m_fill.setEndValue(1.0);
    connect(&m_fill, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // A new scale changes both the size hints and the drawn text, so the layout and the pixels
    // each need a refresh.
    ThemeWatch::onTextScaleChanged(this, [this] {
        updateGeometry();
        update();
    });
}

qreal AuthAgreementRow::naturalWidth(int pixelSize) const
{
    QFont plain = font();
    plain.setPixelSize(pixelSize);
    QFont strong = plain;
    strong.setBold(true);
    // The 2 is slack beyond the box, the gap and the measured spans.
    qreal natural = boxSide + kAuthAgreementRowGap + 2;
    for (int i = 0; i < kSpans.size(); ++i)
        natural += QFontMetricsF(i % 2 == 1 ? strong : plain).horizontalAdvance(kSpans.at(i));
    return natural;
}

QFont AuthAgreementRow::textFont(bool bold) const
{
    // The scaled line keeps to the row's width: a large text scale shrinks it to fit rather than
    // cutting off the privacy policy link.
    const int wanted = AppFont::scaledPixels(13);
    QFont plain = font();
    plain.setPixelSize(wanted);
    QFont strong = plain;
    strong.setBold(true);
    const qreal natural = naturalWidth(wanted);
    const int available = width();
    QFont f = bold ? strong : plain;
    // Only the text can shrink, so box and gap (26 together) are taken off both widths: wanted 26,
    // natural 400 and available 300 give 26 * 274 / 374, cut to 19. The result never falls below
    // 13.
    if (available > boxSide && natural > available && wanted > 13)
        f.setPixelSize(std::max(13, int(wanted * (available - boxSide - kAuthAgreementRowGap) / (natural - boxSide - kAuthAgreementRowGap))));
    return f;
}

QList<QRectF> AuthAgreementRow::spanRects() const
{
    QList<QRectF> out;
    qreal x = boxSide + kAuthAgreementRowGap;
    for (int i = 0; i < kSpans.size(); ++i) {
        // Measured with the font that paintEvent uses, so the link areas follow the text when it
        // shrinks.
        const qreal w = QFontMetricsF(textFont(i % 2 == 1)).horizontalAdvance(kSpans.at(i));
        out << QRectF(x, 0, w, height());
        x += w;
    }
    return out;
}

QRectF AuthAgreementRow::boxRect() const
{
    return QRectF(0, (height() - boxSide) / 2.0, boxSide, boxSide);
}

QRectF AuthAgreementRow::userAgreementRect() const
{
    return spanRects().at(1);
}

QRectF AuthAgreementRow::privacyPolicyRect() const
{
    return spanRects().at(3);
}

QPointF AuthAgreementRow::plainTextPoint() const
{
    return spanRects().at(0).center();
}

QSize AuthAgreementRow::sizeHint() const
{
    // The whole line at the text scale, not at the width it has now: after a larger step the row
    // asks for more room before it shrinks its text.
    return {int(std::ceil(naturalWidth(AppFont::scaledPixels(13)))), 28};
}

QSize AuthAgreementRow::minimumSizeHint() const
{
    // Above normal scale the text can shrink back to 13 pixels, so that width is enough; below it
    // the smaller scaled size counts.
    return {int(std::ceil(naturalWidth(std::min(13, AppFont::scaledPixels(13))))), 28};
}

void AuthAgreementRow::setChecked(bool checked, bool animate)
{
    // A repeated state is ignored only at rest. During a fade it passes, so a call with animate
    // false can end the fade at once.
    if (checked == m_checked && m_fill.state() != QAbstractAnimation::Running)
        return;
    m_checked = checked;
    // Stopping first makes start begin at the end its direction names: 0 when ticking, 1 when
    // clearing.
    m_fill.stop();
    if (animate) {
        m_fill.setDirection(checked ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
        m_fill.start();
    }
    update();
}

void AuthAgreementRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    // The animation's value counts only while it runs; at rest m_checked decides, so a change
    // without animation needs no value set on m_fill.
    const qreal t = m_fill.state() == QAbstractAnimation::Running ? m_fill.currentValue().toReal() : (m_checked ? 1.0 : 0.0);
    // Half of the 1.5-pixel pen, which keeps the outline inside the 18-pixel box.
    const QRectF box = boxRect().adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath shape;
    shape.addRoundedRect(box, 4, 4);
    if (t > 0)
        p.fillPath(shape, withOpacity(DesignTokens::primary(), t));
    p.setPen(QPen(t > 0.5 ? DesignTokens::primary() : QColor(Palette::gray400), 1.5));
    p.drawPath(shape);
    // Tick and border colour switch at the halfway point, while the fill fades smoothly.
    if (t > 0.5) {
        AppIcon::paint(p, Icons::check, box.adjusted(1.5, 1.5, -1.5, -1.5), Qt::white);
    }
    const QList<QRectF> rects = spanRects();
    for (int i = 0; i < kSpans.size(); ++i) {
        const bool link = i % 2 == 1;
        p.setFont(textFont(link));
        p.setPen(link ? DesignTokens::primary() : DesignTokens::secondaryText(dark));
        TextPaint::draw(p, rects.at(i), Qt::AlignVCenter | Qt::AlignLeft, kSpans.at(i));
    }
}

void AuthAgreementRow::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    const bool overLink = userAgreementRect().contains(pos) || privacyPolicyRect().contains(pos);
    setCursor(overLink || boxRect().contains(pos) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void AuthAgreementRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF pos = event->position();
    const std::function<void()> *action = nullptr;
    // The 4-pixel margin makes the small box easier to hit. It ends at x = 22, before the text
    // starts at 26, so it takes no clicks from the sentence.
    if (boxRect().adjusted(-4, -4, 4, 4).contains(pos))
        action = &m_actions.toggle;
    else if (userAgreementRect().contains(pos))
        action = &m_actions.openUserAgreement;
    else if (privacyPolicyRect().contains(pos))
        action = &m_actions.openPrivacyPolicy;
    // The pointer stays null on plain text, and the callback itself may be empty; both cases do
    // nothing.
    if (action && *action)
        (*action)();
}
