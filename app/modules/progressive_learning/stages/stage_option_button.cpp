/*
 * Draws one answer option as a rounded card and blends it from one look to another when its state
 * changes. stateFor turns the answer into a state; setState keeps the previous one in m_from, sets
 * m_progress to 0 and starts the animation. Each tick moves m_progress towards 1 and asks for a
 * repaint, in which paintEvent mixes the two looks from lookOf by that fraction. The state also
 * sets whether the button is enabled and how bold its font is, and so the height it asks for.
 */
#include "modules/progressive_learning/stages/stage_option_button.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/text_paint.h"
#include "modules/progressive_learning/stages/progressive_stage_palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {
constexpr int kOptionPadding = 16;
constexpr int kOptionBadge = 32;
constexpr int kOptionIcon = 24;
} // namespace

// With selected 1 and correct 2, option 1 is chosenWrong, option 2 is right and the rest are
// other. With selected -1 the result is unanswered whatever correct holds.
StageOptionButton::State StageOptionButton::stateFor(int index, int selected, int correct)
{
    if (selected == -1)
        return State::unanswered;
    if (selected == index)
        return index == correct ? State::chosenRight : State::chosenWrong;
    return index == correct ? State::right : State::other;
}

// m_from equals m_state and m_progress starts at 1, so the first look shows at once, without a
// blend.
StageOptionButton::StageOptionButton(int index, QString text, State state, bool isDark, QWidget *parent)
    : QAbstractButton(parent), m_index(index), m_text(std::move(text)), m_state(state), m_from(state), m_dark(isDark)
{
    setObjectName(QStringLiteral("option_%1").arg(index));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_transition = new QVariantAnimation(this);
    m_transition->setDuration(transitionMs);
    m_transition->setStartValue(0.0);
    m_transition->setEndValue(1.0);
    connect(m_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toDouble();
        update();
    });
    applyState();
}

void StageOptionButton::setState(State state)
{
    if (state == m_state)
        return;
    m_from = m_state;
    m_state = state;
    m_progress = 0;
    applyState();
    // start() does nothing while an animation is running, so a change in mid-blend needs stop()
    // first to run again from 0.
    m_transition->stop();
    m_transition->start();
}

bool StageOptionButton::isTransitioning() const
{
    return m_transition->state() == QAbstractAnimation::Running;
}

// Disabling the button is what makes an answered option ignore clicks. Bold text is wider and may
// wrap onto more lines, hence updateGeometry() to have the layout ask for the height again.
void StageOptionButton::applyState()
{
    setEnabled(m_state == State::unanswered);
    setCursor(m_state == State::unanswered ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const bool bold = m_state != State::unanswered && m_state != State::other;
    AppFont::setScaledFont(this, 16, bold ? QFont::Bold : QFont::Medium);
    updateGeometry();
    update();
}

// Gives the left edge and width of the text column; the height stays 0 and paintEvent fills it in.
// At width 280, left is 16 + 32 + 12 = 60 and right is 16 + 24 + 8 = 48, which leaves 172. Room
// for the icon is kept in states without one too, so the column does not narrow when it appears.
QRect StageOptionButton::textRect(int width) const
{
    const int left = kOptionPadding + kOptionBadge + 12;
    const int right = kOptionPadding + kOptionIcon + 8;
    return QRect(left, 0, std::max(40, width - left - right), 0);
}

// Wraps at the same width as paintEvent; 10000 is a height too large to limit the text. Text 20
// pixels high gives 32 + 28 = 60, as the badge is taller; text 50 pixels high gives 78.
int StageOptionButton::heightForWidth(int width) const
{
    const QRect box = textRect(width);
    const QRect text = fontMetrics().boundingRect(QRect(0, 0, box.width(), 10000), Qt::TextWordWrap, m_text);
    return std::max(kOptionBadge, text.height()) + 2 * 14;
}

QSize StageOptionButton::sizeHint() const
{
    return { 280, heightForWidth(280) };
}

void StageOptionButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click answers once: the second press of the pair is not a second tap.
    event->accept();
}

// Fields that a case leaves alone keep the defaults of Look: a 1.5 border, no glow and a null
// icon, which paintEvent skips.
StageOptionButton::Look StageOptionButton::lookOf(State state) const
{
    namespace P = ProgressiveStagePalette;
    Look look;
    switch (state) {
    case State::unanswered:
        look.background = m_dark ? withOpacity(P::white(), 0.05) : P::white();
        look.border = m_dark ? withOpacity(P::white(), 0.1) : withOpacity(P::grey(), 0.15);
        look.text = m_dark ? withOpacity(P::white(), 0.9) : P::nearBlack();
        look.badge = withOpacity(DesignTokens::primary(), 0.1);
        look.letter = DesignTokens::primary();
        break;
    case State::chosenRight:
        look.background = withOpacity(P::green(), 0.1);
        look.border = P::green();
        look.borderWidth = 2;
        look.text = look.letter = P::green();
        look.badge = withOpacity(P::green(), 0.2);
        look.icon = Icons::check_circle;
        look.iconColour = P::green();
        look.glow = true;
        break;
    case State::chosenWrong:
        look.background = withOpacity(P::red(), 0.1);
        look.border = P::red();
        look.borderWidth = 2;
        look.text = look.letter = P::red();
        look.badge = withOpacity(P::red(), 0.2);
        look.icon = Icons::cancel;
        look.iconColour = P::red();
        break;
    case State::right:
        look.background = withOpacity(P::green(), 0.05);
        look.border = withOpacity(P::green(), 0.5);
        look.text = look.letter = P::green();
        look.badge = withOpacity(P::green(), 0.2);
        look.icon = Icons::check_circle_outline;
        look.iconColour = P::green();
        break;
    case State::other:
        look.background = m_dark ? withOpacity(P::white(), 0.02) : withOpacity(P::grey(), 0.05);
        look.border = m_dark ? withOpacity(P::white(), 0.05) : withOpacity(P::grey(), 0.1);
        look.text = look.letter = withOpacity(P::grey(), 0.8);
        // Reads look.border, so it must come after the line that sets it.
        look.badge = withOpacity(look.border, 0.1);
        break;
    }
    return look;
}

void StageOptionButton::paintEvent(QPaintEvent *)
{
    namespace P = ProgressiveStagePalette;
    const Look from = lookOf(m_from);
    const Look to = lookOf(m_state);
    const qreal t = m_progress;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The larger bottom inset leaves room for the glow, which is drawn 4 pixels lower than the
    // card.
    const QRectF card = QRectF(rect()).adjusted(2, 2, -2, -6);
    // From unanswered to chosenRight at t = 0.25 this is 0.25, so the shadow is filled at opacity
    // 0.05.
    const qreal glow = (from.glow ? 1 - t : 0) + (to.glow ? t : 0);
    if (glow > 0) {
        QPainterPath shadow;
        shadow.addRoundedRect(card.translated(0, 4), 16, 16);
        painter.fillPath(shadow, withOpacity(P::green(), 0.2 * glow));
    }
    QPainterPath path;
    path.addRoundedRect(card, 16, 16);
    painter.fillPath(path, P::blend(from.background, to.background, t));
    painter.setPen(
        QPen(P::blend(from.border, to.border, t), from.borderWidth + (to.borderWidth - from.borderWidth) * t));
    painter.drawPath(path);

    // card.left() is already 2, so the - 2 puts the badge at x = 16, matching textRect, which
    // counts from the widget's edge.
    const QRectF badgeBox(
        card.left() + kOptionPadding - 2, card.center().y() - kOptionBadge / 2.0, kOptionBadge, kOptionBadge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(P::blend(from.badge, to.badge, t));
    painter.drawEllipse(badgeBox);
    painter.setPen(P::blend(from.letter, to.letter, t));
    QFont letterFont = font();
    letterFont.setBold(true);
    painter.setFont(letterFont);
    TextPaint::draw(painter, badgeBox, Qt::AlignCenter, letterFor(m_index));

    QRect textBox = textRect(width());
    textBox.setTop(int(card.top()));
    textBox.setBottom(int(card.bottom()));
    painter.setFont(font());
    painter.setPen(P::blend(from.text, to.text, t));
    TextPaint::draw(painter, textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, m_text);
    const QRectF iconBox(
        card.right() - kOptionPadding - kOptionIcon, card.center().y() - kOptionIcon / 2.0, kOptionIcon, kOptionIcon);
    // The result icon fades in (and an old one out) with the rest of the look.
    if (!from.icon.isNull() && t < 1) {
        painter.setOpacity(1 - t);
        AppIcon::paint(painter, from.icon, iconBox, from.iconColour);
    }
    if (!to.icon.isNull()) {
        painter.setOpacity(t);
        AppIcon::paint(painter, to.icon, iconBox, to.iconColour);
    }
    painter.setOpacity(1);
}
