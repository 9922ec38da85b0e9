/*
 * Shows the four group sizes as buttons and keeps its own copy of the chosen one beside the
 * controller's. A click changes the copy, restyles and then tells the controller; a change made
 * elsewhere arrives through the bound notifier and sync(). Both paths end in restyleChoices(),
 * which derives the subtitle and the button styles from _selectedValue.
 */
#include "modules/mine/widgets/progressive_words_per_group_widget.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "global/services/study_settings_controller.h"
#include "widgets/settings/settings_glyph_tile.h"
#include "widgets/settings/settings_text.h"
#include "widgets/settings_card.h"
#include "widgets/settings_card_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The position here is also the button's index in m_choices. choice() and restyleChoices() loop to
// a literal 4, so adding or removing a size means changing both loops.
const int kCounts[] = {5, 10, 15, 20};
}

// The controller is read directly during construction; later uses go through the guarded
// m_controller.
ProgressiveWordsPerGroupWidget::ProgressiveWordsPerGroupWidget(StudySettingsController &controller, QWidget *parent)
    : QWidget(parent), m_controller(&controller), _selectedValue(controller.progressiveWordsPerGroup())
{
    const bool dark = DesignTokens::isDark();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new SettingsGlyphTile(Icons::groups));
    auto *texts = new QVBoxLayout;
    texts->addWidget(settingsui::label(QStringLiteral("渐进式学习每组单词数"), settingsui::font(15, QFont::Bold),
                                       settingsui::titleColour(dark)));
    m_subtitle = settingsui::label({}, settingsui::font(12), settingsui::subtitleColour(dark));
    texts->addWidget(m_subtitle);
    head->addLayout(texts, 1);
    column->addLayout(head);
    auto *choices = new QHBoxLayout;
    choices->setSpacing(8);
    for (int count : kCounts) {
        auto *button = new QPushButton(QString::number(count));
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(40);
        settingsui::setFont(button, settingsui::font(15, QFont::Bold));
        // The copy is set first, so the tile shows the choice at once and a notification for the
        // same value finds nothing to change in sync().
        connect(button, &QPushButton::clicked, this, [this, count] {
            _selectedValue = count;
            restyleChoices();
            if (m_controller)
                m_controller->setProgressiveWordsPerGroup(count);
        });
        choices->addWidget(button, 1);
        m_choices.append(button);
    }
    column->addLayout(choices);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(SettingsCardWidget::buildCard(content));
    // This first sync() must come after the loop, since restyleChoices() indexes all four buttons
    // and also fills the still empty subtitle.
    sync();
    fw::bindView(this, {controller.progressiveWordsPerGroup.notifier()}, [this] { sync(); });
}

QString ProgressiveWordsPerGroupWidget::subtitle() const
{
    return m_subtitle->text();
}

QPushButton *ProgressiveWordsPerGroupWidget::choice(int count) const
{
    // choice(15) finds index 2 and returns the third button; a size not offered, such as 7, falls
    // through to null.
    for (int i = 0; i < 4; ++i)
        if (kCounts[i] == count)
            return m_choices[i];
    return nullptr;
}

void ProgressiveWordsPerGroupWidget::sync()
{
    // Once the controller is gone the last known value stays on show.
    if (m_controller && m_controller->progressiveWordsPerGroup() != _selectedValue)
        _selectedValue = m_controller->progressiveWordsPerGroup();
    restyleChoices();
}

void ProgressiveWordsPerGroupWidget::restyleChoices()
{
    // Theme colours are read on every call, not kept from construction, so each restyle uses the
    // theme in force at that moment.
    const bool dark = DesignTokens::isDark();
    const QColor primary = DesignTokens::primary();
    m_subtitle->setText(QStringLiteral("每组学习 ") + QString::number(_selectedValue) +
                        QStringLiteral(" 个单词，学完后进入下一组"));
    for (int i = 0; i < 4; ++i) {
        // A controller value outside the four sizes leaves no button filled, while the subtitle
        // still shows the number.
        const bool on = kCounts[i] == _selectedValue;
        m_choices[i]->setStyleSheet(
            on ? QStringLiteral("QPushButton { color: %3; border: none; border-radius: 12px; "
                                "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }")
                     .arg(settingsui::css(primary), settingsui::css(withOpacity(primary, 0.8)),
                         settingsui::css(Qt::white))
               : QStringLiteral("QPushButton { color: %1; border: 1px solid %2; border-radius: 12px; background: %3; }")
                     .arg(settingsui::css(settingsui::titleColour(dark)), settingsui::css(withOpacity(primary, 0.2)),
                         settingsui::css(withOpacity(primary, 0.06))));
    }
}
