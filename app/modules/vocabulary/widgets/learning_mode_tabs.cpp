#include "modules/vocabulary/widgets/learning_mode_tabs.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/platform/haptics.h"
#include "utils/log_utils.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_palette.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

IconName LearningModeTabs::iconFor(LearningMode mode)
{
    switch (mode) {
    case LearningMode::traditional:
        return Icons::book;
    case LearningMode::wordFlashcard:
        return Icons::style;
    case LearningMode::sentenceFlashcard:
        return Icons::format_quote;
    case LearningMode::progressive:
        return Icons::trending_up;
    }
    return Icons::book;
}

LearningModeTabs::LearningModeTabs(
    LearningMode currentMode, std::function<void(LearningMode)> onModeChanged, QWidget *parent)
    : VocabularyPanel(parent), m_current(currentMode), m_onModeChanged(std::move(onModeChanged))
{
    setObjectName(QStringLiteral("LearningModeTabs"));
    const bool dark = DesignTokens::isDark();
    const QColor primary = DesignTokens::primary();
    setFill(&DesignTokens::cardColor);
    setBorder(&DesignTokens::getThemeBorderColor);
    setRadius(16);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new GlyphIcon(Icons::school, 20, primary));
    head->addWidget(vocabularyLabel(QStringLiteral("学习模式"), 16, DesignTokens::mainText(dark), QFont::Bold));
    head->addStretch(1);
    auto *chip = new VocabularyPanel;
    chip->setFill(vocabularyAlpha(primary, 0.12));
    chip->setRadius(10);
    auto *chipLayout = new QHBoxLayout(chip);
    chipLayout->setContentsMargins(10, 3, 10, 3);
    QLabel *chipText = vocabularyLabel(learningModeDisplayName(currentMode), 12, primary, QFont::DemiBold);
    chipText->setObjectName(QStringLiteral("modeChip"));
    chipLayout->addWidget(chipText);
    head->addWidget(chip);
    column->addLayout(head);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    for (LearningMode mode : allLearningModes()) {
        const bool selected = mode == currentMode;
        auto *tab = new VocabularyPanel;
        tab->setObjectName(QStringLiteral("modeTab") + QString::number(int(mode)));
        tab->setRadius(12);
        tab->setMinimumHeight(75);
        const QColor ink = selected ? VocabularyPalette::white() : VocabularyPalette::greyText(dark);
        if (selected)
            tab->setFill(primary);
        else
            tab->setBorder(VocabularyPalette::greyFill(dark));
        auto *tabLayout = new QVBoxLayout(tab);
        tabLayout->setContentsMargins(4, 10, 4, 10);
        tabLayout->setSpacing(6);
        tabLayout->addWidget(new GlyphIcon(iconFor(mode), selected ? 24 * 1.1 : 24, ink), 0, Qt::AlignHCenter);
        QLabel *label
            = vocabularyLabel(learningModeDisplayName(mode), 13, ink, selected ? QFont::DemiBold : QFont::Normal);
        label->setAlignment(Qt::AlignCenter);
        tabLayout->addWidget(label, 0, Qt::AlignHCenter);
        tab->setOnTap([this, mode] { tapTab(mode); });
        row->addWidget(tab, 1);
        m_tabs.append(tab);
    }
    column->addLayout(row);
}

void LearningModeTabs::tapTab(LearningMode mode)
{
    try {
        fw::Haptics::instance().perform(
            mode == m_current ? fw::Haptics::Kind::lightImpact : fw::Haptics::Kind::selectionClick);
    } catch (const std::exception &e) {
        LogUtils::printLog(
            QStringLiteral("LearningModeTabs"), QStringLiteral("触感反馈失败: ") + QString::fromUtf8(e.what()));
    }
    if (m_onModeChanged) {
        std::function<void(LearningMode)> report = m_onModeChanged; // the page may rebuild this switch
        report(mode);
    }
}
