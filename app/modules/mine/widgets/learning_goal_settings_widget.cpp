/*
 * Builds the goal tile around a slider, fills it at once with the default goal and maximum, then
 * loads the stored ones in a coroutine and fills it again. apply() writes goal and maximum into
 * all controls with m_applying set, so the slider's own signals are not taken for user input. User
 * moves run through goalAt(), which snaps them to a stop, and reach onGoalChanged() when the stop
 * differs from the current goal. That method updates the badge and starts the store without
 * waiting for it.
 */
#include "modules/mine/widgets/learning_goal_settings_widget.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "framework/async.h"
#include "global/services/learning_goal_service.h"
#include "widgets/glyph_icon.h"
#include "widgets/settings/settings_text.h"
#include "widgets/slider_value_bubble.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {
QString sliderStyle(const QColor &primary)
{
    // The handle is 18 px on a 4 px groove, so a vertical margin of (4 - 18) / 2 = -7 px centres
    // it.
    return QStringLiteral("QSlider::groove:horizontal { height: 4px; background: %2; border-radius: 2px; }"
                          "QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }"
                          "QSlider::handle:horizontal { background: %1; width: 18px; height: 18px; margin: -7px 0; "
                          "border-radius: 9px; }")
        .arg(settingsui::css(primary), settingsui::css(withOpacity(primary, 0.2)));
}
} // namespace

LearningGoalSettingsWidget::LearningGoalSettingsWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LearningGoalSettingsWidget"));
    // A QWidget subclass paints its style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    const bool dark = DesignTokens::isDark();
    setStyleSheet(
        QStringLiteral("#LearningGoalSettingsWidget { background: %1; border-radius: 20px; border: 1px solid %2; }")
            .arg(
                settingsui::css(dark ? Palette::withAlpha(Palette::slate800, 210) : Palette::withAlpha(Qt::white, 215)),
                settingsui::css(DesignTokens::cardBorder(dark))));
    const QColor primary = DesignTokens::primary();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 12);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    auto *flagBox = new QWidget;
    flagBox->setFixedSize(32, 32);
    flagBox->setAttribute(Qt::WA_StyledBackground);
    flagBox->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(settingsui::css(withOpacity(primary, 0.12))));
    auto *flagLayout = new QHBoxLayout(flagBox);
    flagLayout->setContentsMargins(7, 7, 7, 7);
    flagLayout->addWidget(new GlyphIcon(Icons::flag, 18, primary));
    head->addWidget(flagBox);
    head->addWidget(settingsui::label(QStringLiteral("每日学习目标"), settingsui::font(16, QFont::Bold),
                                      settingsui::titleColour(dark)),
                    1);
    // The badge and the maximum label start empty; apply() gives them their text.
    m_badge = settingsui::label({}, settingsui::font(13, QFont::Bold), Qt::white);
    m_badge->setObjectName(QStringLiteral("LearningGoalBadge"));
    m_badge->setStyleSheet(QStringLiteral("color: %2; background: %1; border-radius: 10px; padding: 3px 10px;")
                               .arg(settingsui::css(primary), settingsui::css(Qt::white)));
    head->addWidget(m_badge);
    column->addLayout(head);

    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("LearningGoalSlider"));
    m_slider->setStyleSheet(sliderStyle(primary));
    // These steps cover keys and page clicks; a drag can still stop between multiples, which the
    // valueChanged handler snaps.
    m_slider->setSingleStep(5);
    m_slider->setPageStep(5);
    // While dragged the slider shows the goal it would store: the clamped stop.
    SliderValueBubble::attach(m_slider, [this](int value) { return QString::number(goalAt(value, m_maxGoal)); });
    column->addWidget(m_slider);
    auto *ends = new QHBoxLayout;
    ends->addWidget(settingsui::label(QStringLiteral("5 个"), settingsui::font(12), settingsui::subtitleColour(dark)));
    ends->addStretch(1);
    m_maxLabel = settingsui::label({}, settingsui::font(12), settingsui::subtitleColour(dark));
    ends->addWidget(m_maxLabel);
    column->addLayout(ends);

    // Dragging to 23 gives goal 25, so the handle is moved there. That setValue() emits
    // valueChanged again, and m_applying makes the nested call return at once.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (m_applying)
            return;
        const int goal = goalAt(value, m_maxGoal);
        if (goal != value) {
            m_applying = true;
            m_slider->setValue(goal);
            m_applying = false;
        }
        // Positions 23 to 27 all map to 25, so moving among them stores the goal once and not for
        // each position.
        if (goal != m_currentGoal)
            onGoalChanged(goal);
    });
    // The member defaults (20 of 400) fill the tile first, since the stored values arrive only
    // after the coroutine's await.
    apply(m_currentGoal, m_maxGoal);
    _loadUserProfile();
}

QString LearningGoalSettingsWidget::badgeText() const
{
    return m_badge->text();
}

// With max 400, a stored 23 becomes (23 / 5 + 1) * 5 = 25, 20 stays 20 and 500 is capped to 400.
// Capping comes before rounding.
int LearningGoalSettingsWidget::correctedGoal(int stored, int max)
{
    if (stored < LearningGoalService::minGoal)
        return LearningGoalService::minGoal;
    const int capped = qMin(stored, max);
    const int step = LearningGoalService::goalStep;
    return capped % step == 0 ? capped : (capped / step + 1) * step;
}

int LearningGoalSettingsWidget::goalAt(qreal value, int max)
{
    const int step = LearningGoalService::goalStep;
    // The qreal division keeps the fraction for lround: 22 / 5 = 4.4 gives 20, 23 / 5 = 4.6 gives
    // 25. Integer division would round down instead. The bound afterwards needs max to be at least
    // minGoal.
    const int goal = int(std::lround(value / step)) * step;
    return qBound(LearningGoalService::minGoal, goal, max);
}

// The coroutine lambda captures nothing and takes the widget as a parameter, because parameters
// are copied into the coroutine frame while captures would die with the temporary lambda at the
// first suspension.
void LearningGoalSettingsWidget::_loadUserProfile()
{
    fw::fireAndForget(
        [](QPointer<LearningGoalSettingsWidget> self) -> QCoro::Task<> {
            const int max = co_await LearningGoalService::getMaxGoal();
            // The widget may have been destroyed during the await, so it must be checked before
            // any member is touched.
            if (!self)
                co_return;
            const int stored = LearningGoalService::getDailyGoal();
            const int corrected = correctedGoal(stored, max);
            self->apply(corrected, max);
            // A goal that was already valid is not written back.
            if (corrected != stored)
                fw::fireAndForget(LearningGoalService::setDailyGoal(corrected),
                                  QStringLiteral("LearningGoalSettingsWidget.correct"));
        }(QPointer<LearningGoalSettingsWidget>(this)),
        QStringLiteral("LearningGoalSettingsWidget._loadUserProfile"));
}

// The range is set before the value, because QSlider clamps to its current range: with the default
// 0 to 99, a goal of 150 would end up at 99. Both calls can emit valueChanged, so the flag covers
// both.
void LearningGoalSettingsWidget::apply(int goal, int max)
{
    m_maxGoal = max;
    m_currentGoal = goal;
    m_applying = true;
    m_slider->setRange(LearningGoalService::minGoal, max);
    m_slider->setValue(qBound(LearningGoalService::minGoal, goal, max));
    m_applying = false;
    m_badge->setText(QString::number(goal) + QStringLiteral(" 个/天"));
    m_maxLabel->setText(QString::number(max) + QStringLiteral(" 个"));
}

void LearningGoalSettingsWidget::onGoalChanged(int goal)
{
    // The goal is recorded before the store is started, so the next slider signal is compared with
    // the new stop even while the store is still running.
    m_currentGoal = goal;
    m_badge->setText(QString::number(goal) + QStringLiteral(" 个/天"));
    fw::fireAndForget(LearningGoalService::setDailyGoal(goal), QStringLiteral("LearningGoalSettingsWidget.set"));
}
