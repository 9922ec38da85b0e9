/*
 * Builds the buttons below a finished learning run from LearningCompletionData: the main action,
 * an optional share button, and a row with the target button and at most one repeat button. Each
 * builder styles its button and passes it through wire(), directly or by way of outlined(), which
 * sets size and focus, connects the callback between two haptic pulses and records the button in
 * m_buttons. The data are read only during construction, so other data need a new widget.
 */
#include "modules/learning_run/completion/action_buttons_widget.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/haptic_feedback_service.h"
#include "modules/learning_run/completion/completion_palette.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kCompletionButtonHeight = 50;

// An invalid border colour, as QColor() gives, means no border. The pressed fill is derived from
// the normal one: darker(110) divides its brightness by 1.1, so white drops from 255 to about 232.
QString completionButtonStyle(const QColor &background, const QColor &text, const QColor &border)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border: %3; border-radius: 14px; padding: 0 16px; }"
                          "QPushButton:pressed { background: %4; }")
        .arg(background.name(QColor::HexArgb), text.name(QColor::HexArgb),
            border.isValid() ? QStringLiteral("1.5px solid %1").arg(border.name(QColor::HexArgb))
                             : QStringLiteral("none"),
            background.darker(110).name(QColor::HexArgb));
}

// Without a registered haptics service this does nothing, so the buttons work without one.
void completionHaptic(bool medium)
{
    if (auto *haptics = fw::Container::instance().tryFind<HapticFeedbackService>())
        medium ? haptics->mediumImpact() : haptics->lightImpact();
}
} // namespace

ActionButtonsWidget::ActionButtonsWidget(const LearningCompletionData &data, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(_buildMainButton(data));
    if (data.onShare)
        layout->addWidget(_buildShareButton(data));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(_buildAdjustTargetButton(data), 1);
    // The repeat button must match the run's kind and have a callback. A review with only
    // onLearnAgain set gets none, and the target button then fills the row.
    if (data.isReview && data.onReviewAgain)
        row->addWidget(_buildReviewAgainButton(data), 1);
    else if (!data.isReview && data.onLearnAgain)
        row->addWidget(_buildLearnAgainButton(data), 1);
    layout->addLayout(row);
}

void ActionButtonsWidget::wire(QPushButton *button, LearningCompletionData::Callback callback)
{
    button->setMinimumHeight(kCompletionButtonHeight);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    // The lambda owns a copy of the callback, so the caller's data may go once the buttons are
    // built.
    connect(button, &QPushButton::clicked, this, [callback] {
        completionHaptic(false);
        // An exception must not leave a slot and pass through Qt's event loop. Catching it here
        // also lets the second pulse follow a failed action.
        try {
            if (callback)
                callback();
        } catch (...) {
        }
        // The delayed pulse captures nothing and has no context object, so it still works if the
        // callback has closed this widget.
        fw::Clock::instance().singleShot(50, nullptr, [] { completionHaptic(true); });
    });
    m_buttons.append(button);
}

QPushButton *ActionButtonsWidget::_buildMainButton(const LearningCompletionData &data)
{
    auto *button = new QPushButton(data.isReview ? QStringLiteral("完成学习") : QStringLiteral("先去复习"), this);
    button->setObjectName(QStringLiteral("completionMain"));
    button->setIcon(AppIcon::icon(Icons::arrow_forward, CompletionPalette::white()));
    button->setLayoutDirection(Qt::RightToLeft); // the arrow after the text
    AppFont::setScaledFont(button, 16, QFont::Bold);
    button->setStyleSheet(completionButtonStyle(DesignTokens::primary(), CompletionPalette::white(), QColor()));
    wire(button, data.onMainAction);
    return button;
}

QPushButton *ActionButtonsWidget::_buildShareButton(const LearningCompletionData &data)
{
    auto *button = new QPushButton(QStringLiteral("分享我的学习成就  🎁"), this);
    button->setObjectName(QStringLiteral("completionShare"));
    button->setIcon(AppIcon::icon(Icons::share, CompletionPalette::white()));
    AppFont::setScaledFont(button, 15, QFont::Bold);
    button->setStyleSheet(
        completionButtonStyle(CompletionPalette::amberButton(), CompletionPalette::white(), QColor()));
    wire(button, data.onShare);
    return button;
}

// Already wires the button; a caller that wired it again would run the callback twice for each
// click.
QPushButton *ActionButtonsWidget::outlined(
    const IconName &icon, const QString &text, LearningCompletionData::Callback callback)
{
    const bool dark = DesignTokens::isDark();
    auto *button = new QPushButton(text, this);
    button->setIcon(AppIcon::icon(icon, DesignTokens::primary()));
    AppFont::setScaledFont(button, 15, QFont::DemiBold);
    button->setStyleSheet(
        completionButtonStyle(dark ? CompletionPalette::darkButton() : CompletionPalette::lightButton(),
            DesignTokens::primary(), DesignTokens::primary()));
    wire(button, std::move(callback));
    return button;
}

QPushButton *ActionButtonsWidget::_buildAdjustTargetButton(const LearningCompletionData &data)
{
    QPushButton *button = outlined(Icons::tune, QStringLiteral("调整目标"), data.onAdjustTarget);
    button->setObjectName(QStringLiteral("completionAdjust"));
    return button;
}

QPushButton *ActionButtonsWidget::_buildLearnAgainButton(const LearningCompletionData &data)
{
    QPushButton *button = outlined(Icons::refresh, QStringLiteral("再次学习"), data.onLearnAgain);
    button->setObjectName(QStringLiteral("completionAgain"));
    return button;
}

// Shares its object name with the learn-again button; the constructor adds only one of the two, so
// the name stays unique in this widget.
QPushButton *ActionButtonsWidget::_buildReviewAgainButton(const LearningCompletionData &data)
{
    QPushButton *button = outlined(Icons::refresh, QStringLiteral("再次复习"), data.onReviewAgain);
    button->setObjectName(QStringLiteral("completionAgain"));
    return button;
}
