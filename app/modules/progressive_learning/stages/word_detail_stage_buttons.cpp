/*
 * Makes the compact choice bar of the narrow layout and holds the rules it shares with the wide
 * side panel: when slashing is allowed and how a rating reaches the controller. A click runs the
 * callback stored in the button, which checks that the controller still exists and then either
 * slashes the current word or rates the word captured at build time.
 */
#include "modules/progressive_learning/stages/word_detail_stage_buttons.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/text_paint.h"
#include "framework/async.h"
#include "modules/progressive_learning/progressive_learning_controller.h"
#include "modules/progressive_learning/stages/progressive_stage_palette.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

namespace {

/// A compact choice: the icon above its label, tinted (or filled when primary).
class CompactChoiceButton : public QPushButton {
public:
    // The label goes to QPushButton as its text, and paintEvent reads it back from there. The
    // disabled flag sets the real enabled state as well as the faded colour.
    CompactChoiceButton(QColor colour, IconName icon, const QString &label, bool disabled, bool primary)
        : QPushButton(label), m_colour(colour), m_icon(icon), m_disabled(disabled), m_primary(primary)
    {
        setMinimumHeight(58);
        setCursor(disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setEnabled(!disabled);
        AppFont::setScaledFont(this, 13, QFont::DemiBold);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = m_disabled ? withOpacity(m_colour, 0.5) : m_colour;
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
        // A primary button is filled with the theme's primary colour and drawn in white, so
        // m_colour and the pressed tint have no effect on it.
        painter.fillPath(path, m_primary ? DesignTokens::primary() : withOpacity(colour, isDown() ? 0.22 : 0.12));
        const QColor fg = m_primary ? ProgressiveStagePalette::white() : colour;
        AppIcon::paint(painter, m_icon, QRectF(width() / 2.0 - 11, 8, 22, 22), fg);
        painter.setPen(fg);
        painter.setFont(font());
        // The icon covers y = 8 to 30, so the label starts at 32; its box ends 2 pixels above the
        // bottom edge, 24 pixels high at the minimum height of 58.
        TextPaint::draw(painter, QRect(0, 32, width(), height() - 34), Qt::AlignHCenter | Qt::AlignTop, text());
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        // Qt's double-click press is not a second rating: a double click rates one word.
        event->accept();
    }

private:
    QColor m_colour;
    IconName m_icon;
    bool m_disabled;
    bool m_primary;
};

} // namespace

bool WordDetailStageButtons::slashEnabled(const ProgressiveLearningController &controller)
{
    return !controller.isCompleted() && !controller.groups.isEmpty();
}

// A null shown means that no word was current when the buttons were built, and the click is
// dropped. The choice travels as an int and must hold a UserChoice value, since it is cast back
// unchecked.
void WordDetailStageButtons::rate(
    ProgressiveLearningController &controller, int choice, const ProgressiveWordPtr &shown)
{
    if (shown)
        controller.handleWordDetailChoice(UserChoice(choice), shown);
}

QWidget *WordDetailStageButtons::_buildCompactChoiceButton(QColor colour, int share, IconName icon,
    std::function<void()> onTap, const QString &label, bool isDisabled, bool isPrimary)
{
    auto *button = new CompactChoiceButton(colour, icon, label, isDisabled, isPrimary);
    // Records the weight on the button itself; the layout gets its stretch factors separately in
    // buildInlineChoiceButtons, so the two must be changed together.
    button->setProperty("share", share);
    if (!isDisabled)
        QObject::connect(button, &QPushButton::clicked, button, [onTap] {
            if (onTap)
                onTap();
        });
    return button;
}

QWidget *WordDetailStageButtons::buildInlineChoiceButtons(ProgressiveLearningController &controller)
{
    namespace P = ProgressiveStagePalette;
    QPointer<ProgressiveLearningController> c = &controller;
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("choiceBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    QWidget *slash = _buildCompactChoiceButton(
        P::orange(), 2, Icons::flash_on,
        [c] {
            if (c)
                fw::fireAndForget(c->slashCurrentWord(), QStringLiteral("WordDetailStage.slash"));
        },
        QStringLiteral("斩词"), !slashEnabled(controller));
    slash->setObjectName(QStringLiteral("compactSlash"));
    const ProgressiveWordPtr shown = controller.currentWord();
    // Makes one click handler per choice. The handlers outlive this function, so they hold the
    // guarded pointer, the choice and the word by value.
    const auto rating = [c, shown](UserChoice choice) {
        return [c, choice, shown] {
            if (c)
                rate(*c, int(choice), shown);
        };
    };
    QWidget *unknown
        = _buildCompactChoiceButton(P::red(), 2, Icons::close, rating(UserChoice::unknown), QStringLiteral("不认识"));
    unknown->setObjectName(QStringLiteral("compactUnknown"));
    QWidget *vague = _buildCompactChoiceButton(
        P::orange(), 2, Icons::help_outline, rating(UserChoice::vague), QStringLiteral("模糊"));
    vague->setObjectName(QStringLiteral("compactVague"));
    QWidget *know = _buildCompactChoiceButton(
        DesignTokens::primary(), 3, Icons::check, rating(UserChoice::know), QStringLiteral("认识"), false, true);
    know->setObjectName(QStringLiteral("compactKnow"));
    // The stretches add up to 9. In a bar 400 wide, 16 of margins and 24 of gaps leave 360,
    // ideally 80 for each of the first three and 120 for the primary button.
    row->addWidget(slash, 2);
    row->addWidget(unknown, 2);
    row->addWidget(vague, 2);
    row->addWidget(know, 3);
    return bar;
}
