/*
 * Draws the learning mode switch: a heading with a chip naming the current mode, and a row of
 * tabs, one per mode. A tap is only reported to the owner; the selection moves when the owner
 * calls setCurrentMode(), which updates the chip and tells every tab's SelectionBlend whether it
 * is selected. The blends then call _paintTab(), which derives fill, border, ink, icon size and
 * font weight from the blend value. m_tabs and m_blends share one index order, that of
 * allLearningModes().
 */
#include "modules/vocabulary/widgets/learning_mode_tabs.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/platform/haptics.h"
#include "utils/log_utils.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_palette.h"
#include "widgets/selection_blend.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <QtMath>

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
    // Reached only by a value outside the cases above, which then gets the same icon as the
    // traditional mode.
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
    m_chipText = chipText;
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
        auto *tabLayout = new QVBoxLayout(tab);
        tabLayout->setContentsMargins(4, 10, 4, 10);
        tabLayout->setSpacing(6);
        // The icon grows to 1.1 inside a box of its largest size, so the tab keeps its height.
        auto *iconBox = new QWidget;
        // 24 * 1.1 is 26.4, so the box is 27 pixels a side, while the icon at full size is rounded
        // to 26 and fits inside.
        iconBox->setFixedSize(qCeil(24 * 1.1), qCeil(24 * 1.1));
        auto *iconLayout = new QVBoxLayout(iconBox);
        iconLayout->setContentsMargins(0, 0, 0, 0);
        auto *icon = new GlyphIcon(iconFor(mode), 24, VocabularyPalette::greyText(dark));
        iconLayout->addWidget(icon, 0, Qt::AlignCenter);
        tabLayout->addWidget(iconBox, 0, Qt::AlignHCenter);
        QLabel *label = vocabularyLabel(learningModeDisplayName(mode), 13, VocabularyPalette::greyText(dark));
        label->setAlignment(Qt::AlignCenter);
        tabLayout->addWidget(label, 0, Qt::AlignHCenter);
        tab->setOnTap([this, mode] { tapTab(mode); });
        row->addWidget(tab, 1);
        m_tabs.append(tab);
        QPointer<VocabularyPanel> guardTab(tab);
        // The tab was appended just before, so size - 1 is its own index: 0 for the first. The
        // icon and label live inside the tab, so the one guard on the tab covers all three
        // pointers.
        m_blends.append(
            new SelectionBlend(selected, tab, [this, index = int(m_tabs.size()) - 1, guardTab, icon, label] {
                if (guardTab)
                    _paintTab(index, guardTab, icon, label);
            }));
        // Paints the starting look now that the blend is in the list and its value can be read.
        _paintTab(int(m_tabs.size()) - 1, tab, icon, label);
    }
    column->addLayout(row);
}

void LearningModeTabs::_paintTab(int index, VocabularyPanel *tab, GlyphIcon *icon, QLabel *label)
{
    // value() yields null for an index not yet in the list, so a call made while the blend is
    // still being built paints the unselected look instead of reading past the end.
    const qreal t = m_blends.value(index) ? m_blends.at(index)->value() : 0;
    const bool dark = DesignTokens::isDark();
    const QColor primary = DesignTokens::primary();
    // The clear end of the mix is the same colour at alpha 0, so only the opacity changes; mixing
    // from transparent black would darken the steps between.
    QColor none = primary;
    none.setAlpha(0);
    tab->setFill(SelectionBlend::mix(none, primary, t));
    QColor grey = VocabularyPalette::greyFill(dark);
    QColor greyGone = grey;
    greyGone.setAlpha(0);
    tab->setBorder(SelectionBlend::mix(grey, greyGone, t));
    const QColor ink = SelectionBlend::mix(VocabularyPalette::greyText(dark), VocabularyPalette::white(), t);
    icon->setColour(ink);
    // The side goes from 24 at t = 0 through 25 at 0.5 (25.2 rounded) to 26 at 1.
    const int side = qRound(24 * (1 + 0.1 * t));
    icon->setFixedSize(side, side);
    // The page builds the switch again on a theme switch, so the blend lays plain colours.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, ink);
    label->setPalette(pal);
    QFont f = label->font();
    // The weight has no steps between, so it flips halfway. It is set only when it differs, which
    // spares the label a new font on each step of the blend.
    const QFont::Weight weight = t >= 0.5 ? QFont::DemiBold : QFont::Normal;
    if (f.weight() != weight) {
        f.setWeight(weight);
        AppFont::setScaledFont(label, f, 13);
    }
}

// Called by the owner to move the selection. It does not call m_onModeChanged, so answering a
// report with this method cannot loop.
void LearningModeTabs::setCurrentMode(LearningMode mode)
{
    if (mode == m_current)
        return;
    m_current = mode;
    if (m_chipText)
        m_chipText->setText(learningModeDisplayName(mode));
    const QList<LearningMode> modes = allLearningModes();
    for (int i = 0; i < m_blends.size() && i < modes.size(); ++i)
        m_blends.at(i)->setSelected(modes.at(i) == mode);
}

// A tap on the current mode is reported too, so the owner must accept an unchanged mode. The
// feedback comes first because it compares with m_current, which the report may change; an
// exception from it is logged and the report still goes out.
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
        // The copy keeps the function alive if the member is destroyed along with this switch
        // during the call.
        std::function<void(LearningMode)> report = m_onModeChanged; // the page may rebuild this switch
        report(mode);
    }
}
