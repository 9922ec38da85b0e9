/*
 * Paints one answer option by hand: a rounded card with a letter badge, wrapped text and, after an
 * answer, a result icon. stateFor turns the option's index, the chosen index and the correct index
 * into one of five states, which is handed to the constructor and fixes font weight, cursor and
 * whether the button reacts. paintEvent picks its colours and icon from that state. Measuring and
 * painting both take the text's horizontal extent from textRect, so the two have to change
 * together.
 */
#include "modules/vocabulary/widgets/progressive_stages/stage_option_button.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "modules/vocabulary/widgets/progressive_stages/progressive_stage_palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// textRect and paintEvent both build on these sizes, so text, badge and icon shift together when
// one changes.
constexpr int kOptionPadding = 16;
constexpr int kOptionBadge = 32;
constexpr int kOptionIcon = 24;
} // namespace

// A selected of -1 means no answer yet. With option 2 chosen and option 1 correct, 2 becomes
// chosenWrong, 1 becomes right and the rest other; with 1 chosen, 1 becomes chosenRight and no
// option gets right.
StageOptionButton::State StageOptionButton::stateFor(int index, int selected, int correct)
{
    if (selected == -1)
        return State::unanswered;
    if (selected == index)
        return index == correct ? State::chosenRight : State::chosenWrong;
    return index == correct ? State::right : State::other;
}

StageOptionButton::StageOptionButton(int index, QString text, State state, bool isDark, QWidget *parent)
    : QAbstractButton(parent), m_index(index), m_text(std::move(text)), m_state(state), m_dark(isDark)
{
    setObjectName(QStringLiteral("option_%1").arg(index));
    // A disabled button emits no clicked on a mouse tap, so an answered question cannot be
    // answered again.
    setEnabled(state == State::unanswered);
    setCursor(state == State::unanswered ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    const bool bold = state != State::unanswered && state != State::other;
    AppFont::setScaledFont(this, 16, bold ? QFont::Bold : QFont::Medium);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// Gives only the horizontal extent; top and height are left for the caller. The icon's space is
// reserved in each state, so the box stays equally wide before and after the answer. A width of
// 280 leaves 280 - 60 - 48 = 172 for text, and below 148 the minimum of 40 takes over.
QRect StageOptionButton::textRect(int width) const
{
    const int left = kOptionPadding + kOptionBadge + 12;
    const int right = kOptionPadding + kOptionIcon + 8;
    return QRect(left, 0, std::max(40, width - left - right), 0);
}

int StageOptionButton::heightForWidth(int width) const
{
    const QRect box = textRect(width);
    // The height of 10000 is just a bound large enough not to limit the wrapped text.
    const QRect text = fontMetrics().boundingRect(QRect(0, 0, box.width(), 10000), Qt::TextWordWrap, m_text);
    // The badge sets the minimum: text 20 high gives 32 + 28 = 60, text 50 high gives 78.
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

void StageOptionButton::paintEvent(QPaintEvent *)
{
    namespace P = ProgressiveStagePalette;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor background;
    QColor border;
    QColor text;
    QColor badge;
    QColor letter;
    qreal borderWidth = 1.5;
    // Stays null for unanswered and other, which show no icon.
    IconName icon;
    QColor iconColour;
    switch (m_state) {
    case State::unanswered:
        background = m_dark ? withOpacity(P::white(), 0.05) : P::white();
        border = m_dark ? withOpacity(P::white(), 0.1) : withOpacity(P::grey(), 0.15);
        text = m_dark ? withOpacity(P::white(), 0.9) : P::nearBlack();
        badge = withOpacity(DesignTokens::primary(), 0.1);
        letter = DesignTokens::primary();
        break;
    case State::chosenRight:
        background = withOpacity(P::green(), 0.1);
        border = P::green();
        borderWidth = 2;
        text = letter = P::green();
        badge = withOpacity(P::green(), 0.2);
        icon = Icons::check_circle;
        iconColour = P::green();
        break;
    case State::chosenWrong:
        background = withOpacity(P::red(), 0.1);
        border = P::red();
        borderWidth = 2;
        text = letter = P::red();
        badge = withOpacity(P::red(), 0.2);
        icon = Icons::cancel;
        iconColour = P::red();
        break;
    case State::right:
        background = withOpacity(P::green(), 0.05);
        border = withOpacity(P::green(), 0.5);
        text = letter = P::green();
        badge = withOpacity(P::green(), 0.2);
        icon = Icons::check_circle_outline;
        iconColour = P::green();
        break;
    case State::other:
        background = m_dark ? withOpacity(P::white(), 0.02) : withOpacity(P::grey(), 0.05);
        border = m_dark ? withOpacity(P::white(), 0.05) : withOpacity(P::grey(), 0.1);
        text = letter = withOpacity(P::grey(), 0.8);
        badge = withOpacity(border, 0.1);
        break;
    }
    // The larger inset at the bottom leaves room for the glow, drawn 4 pixels lower. At a height
    // of 60 the card spans 2 to 54 and the glow 6 to 58.
    const QRectF card = QRectF(rect()).adjusted(2, 2, -2, -6);
    // Painted before the card, whose fill in this state is translucent and lies on top of it.
    if (m_state == State::chosenRight) {
        QPainterPath glow;
        glow.addRoundedRect(card.translated(0, 4), 16, 16);
        painter.fillPath(glow, withOpacity(P::green(), 0.2));
    }
    QPainterPath path;
    path.addRoundedRect(card, 16, 16);
    painter.fillPath(path, background);
    painter.setPen(QPen(border, borderWidth));
    painter.drawPath(path);

    // The 2 subtracted cancels the card's own inset, so the badge starts 16 pixels from the
    // widget's edge. It ends at 48, which is 12 before the text at 60.
    const QRectF badgeBox(
        card.left() + kOptionPadding - 2, card.center().y() - kOptionBadge / 2.0, kOptionBadge, kOptionBadge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badge);
    painter.drawEllipse(badgeBox);
    painter.setPen(letter);
    // A copy, so that the bold letter does not change the widget's font used for the answer text
    // below.
    QFont letterFont = font();
    letterFont.setBold(true);
    painter.setFont(letterFont);
    painter.drawText(badgeBox, Qt::AlignCenter, letterFor(m_index));

    QRect textBox = textRect(width());
    // The text box takes the card's vertical extent, not the widget's, so text, badge and icon
    // share one centre line.
    textBox.setTop(int(card.top()));
    textBox.setBottom(int(card.bottom()));
    painter.setFont(font());
    painter.setPen(text);
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, m_text);
    if (!icon.isNull()) {
        // Fits the space textRect keeps free: at a width of 280 the text ends at 232 and the icon
        // spans 238 to 262.
        const QRectF iconBox(card.right() - kOptionPadding - kOptionIcon, card.center().y() - kOptionIcon / 2.0,
            kOptionIcon, kOptionIcon);
        AppIcon::paint(painter, icon, iconBox, iconColour);
    }
}
