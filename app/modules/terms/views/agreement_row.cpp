/*
 * Draws a tick box and a line of text with two links in a single widget and routes clicks to three
 * callbacks. Painting, cursor and click handling take their geometry from boxRect() and
 * layoutSpans(), so what is drawn and what reacts coincide. A click on the box does not change the
 * row itself: it runs the toggle callback, and the owner answers through setChecked(), which
 * drives the fill value that paintEvent() reads.
 */
#include "modules/terms/views/agreement_row.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/app_theme.h"
#include "design/design_tokens.h"
#include "design/text_paint.h"
#include "design/theme_watch.h"
#include "utils/log_utils.h"

#include <QMouseEvent>
#include <QPainter>

#include <exception>

namespace {
constexpr int boxGap = 8;
constexpr int rowHeight = 32;
} // namespace

AgreementRow::AgreementRow(Actions actions, QWidget *parent) : QWidget(parent), m_actions(std::move(actions))
{
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // change when hovering over a link.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_fill.setStartValue(0.0);
    m_fill.setEndValue(0.0);
    m_fill.setDuration(toggleMs);
    connect(&m_fill, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    ThemeWatch::onThemeChanged(this, [this] { update(); });
    // The size hint depends on the text's width, so a new text scale needs a new layout as well as
    // a repaint.
    ThemeWatch::onTextScaleChanged(this, [this] {
        updateGeometry();
        update();
    });
}

void AgreementRow::setChecked(bool checked, bool animate)
{
    if (m_checked == checked)
        return;
    m_checked = checked;
    // Read before the animation gets new values, so a change in mid-course goes on from the fill
    // on screen: unticking at 0.6 runs from 0.6 to 0 without a jump.
    const qreal from = m_fill.currentValue().toReal();
    m_fill.stop();
    m_fill.setStartValue(animate ? from : (checked ? 1.0 : 0.0));
    m_fill.setEndValue(checked ? 1.0 : 0.0);
    m_fill.setDuration(animate ? toggleMs : 0);
    m_fill.start();
    if (!animate)
        m_fill.setCurrentTime(m_fill.duration());
    update();
}

QString AgreementRow::text() const
{
    // Must hold the same pieces as layoutSpans(): contentWidth() measures this string to centre
    // the row, while the spans are placed one by one.
    return QStringLiteral("我已阅读并同意") + userAgreementLink + QStringLiteral("和") + privacyPolicyLink;
}

QFont AgreementRow::textFont() const
{
    QFont font;
    font.setFamilies(AppTheme::fontFamilies());
    font.setPixelSize(AppFont::scaledPixels(textSize));
    return font;
}

qreal AgreementRow::contentWidth() const
{
    return boxSide + boxGap + QFontMetricsF(textFont()).horizontalAdvance(text());
}

QSize AgreementRow::sizeHint() const
{
    return {qCeil(contentWidth()) + 4, rowHeight};
}

QRectF AgreementRow::boxRect() const
{
    // Box and text are centred as one group: content 300 wide in a row of 400 puts the box at 50
    // to 72 and the text at 80.
    const qreal left = (width() - contentWidth()) / 2;
    return QRectF(left, (height() - boxSide) / 2.0, boxSide, boxSide);
}

QList<QPair<AgreementRow::Span, QRectF>> AgreementRow::layoutSpans() const
{
    // The order is fixed: userAgreementRect() and privacyPolicyRect() pick entries 1 and 3 by
    // position.
    const QList<Span> spans = {{QStringLiteral("我已阅读并同意"), false},
                               {userAgreementLink, true},
                               {QStringLiteral("和"), false},
                               {privacyPolicyLink, true}};
    const QFontMetricsF metrics(textFont());
    qreal x = boxRect().right() + boxGap;
    const qreal top = (height() - metrics.height()) / 2;
    QList<QPair<Span, QRectF>> out;
    for (const Span &span : spans) {
        const qreal w = metrics.horizontalAdvance(span.text);
        out.append({span, QRectF(x, top, w, metrics.height())});
        x += w;
    }
    return out;
}

QRectF AgreementRow::userAgreementRect() const
{
    return layoutSpans().at(1).second;
}

QRectF AgreementRow::privacyPolicyRect() const
{
    return layoutSpans().at(3).second;
}

void AgreementRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    const qreal fill = std::clamp(m_fill.currentValue().toReal(), 0.0, 1.0);
    // Drawn one pixel inside the box, so the 1.5-wide outline, half of which lies outside its
    // path, is not cut off.
    const QRectF box = boxRect().adjusted(1, 1, -1, -1);
    p.setPen(QPen(fill > 0.5 ? DesignTokens::primary() : withOpacity(DesignTokens::secondaryText(dark), 0.6), 1.5));
    p.setBrush(withOpacity(DesignTokens::primary(), fill));
    p.drawRoundedRect(box, boxRadius, boxRadius);
    if (fill > 0) {
        p.save();
        p.setOpacity(fill);
        AppIcon::paint(p, Icons::check, box.adjusted(3, 3, -3, -3), QColor(Qt::white));
        p.restore();
    }

    QFont font = textFont();
    for (const auto &[span, rect] : layoutSpans()) {
        QFont f = font;
        f.setUnderline(span.link);
        p.setFont(f);
        p.setPen(span.link ? DesignTokens::primary() : DesignTokens::secondaryText(dark));
        TextPaint::draw(p, rect, Qt::AlignLeft | Qt::AlignVCenter, span.text);
    }
}

void AgreementRow::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    const bool onLink = userAgreementRect().contains(pos) || privacyPolicyRect().contains(pos);
    setCursor(onLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void AgreementRow::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    // Accepting the press makes Qt send the matching release to this row.
    event->accept();
}

void AgreementRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Dragging off the row before releasing cancels the click. Otherwise the place of the release
    // picks the action.
    if (!m_pressed || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    m_pressed = false;
    const QPointF pos = event->position();
    if (userAgreementRect().contains(pos))
        run(m_actions.openUserAgreement);
    else if (privacyPolicyRect().contains(pos))
        run(m_actions.openPrivacyPolicy);
    else
        run(m_actions.toggle);
    event->accept();
}

// Qt does not support exceptions leaving an event handler, so they are caught and logged here; an
// empty callback is skipped.
void AgreementRow::run(const std::function<void()> &fn)
{
    if (!fn)
        return;
    try {
        fn();
    } catch (const std::exception &e) {
        LogUtils::printLog(QStringLiteral("AgreementRow"), QString::fromUtf8(e.what()), {}, LogLevel::error);
    } catch (...) {
        LogUtils::printLog(QStringLiteral("AgreementRow"), QStringLiteral("unknown error"), {}, LogLevel::error);
    }
}
