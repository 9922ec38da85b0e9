/*
 * Shows how many words are selected in the search and offers two taps: clear the selection, or
 * send it to the wordbook. The bar keeps no count of its own: it reads selectedWords and isAdding
 * from the controller, and both are bound to _paint. A tap acts on the controller, so its effect
 * comes back to the bar through the same binding.
 */
#include "modules/custom_wordbook/views/word_search_bottom_actions.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "modules/custom_wordbook/custom_wordbook_controller.h"
#include "modules/custom_wordbook/custom_wordbook_palette.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/vocabulary_widget_kit.h"

#include <QHBoxLayout>
#include <QPropertyAnimation>

WordSearchBottomActions::WordSearchBottomActions(
    CustomWordbookController *controller, QString wordbookId, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_wordbookId(std::move(wordbookId))
{
    setObjectName(QStringLiteral("WordSearchBottomActions"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 16);
    row->setSpacing(12);
    m_clear = new VocabularyPanel;
    m_clear->setObjectName(QStringLiteral("clearSelection"));
    m_clear->setFixedSize(barHeight, barHeight);
    m_clear->setRadius(14);
    m_clear->setFill(CustomWordbookPalette::tint(CustomWordbookPalette::danger(), 0.12));
    m_clear->setBorder(CustomWordbookPalette::tint(CustomWordbookPalette::danger(), 0.3));
    m_clear->setCursor(Qt::PointingHandCursor);
    auto *clearLayout = new QHBoxLayout(m_clear);
    clearLayout->setContentsMargins(0, 0, 0, 0);
    clearLayout->addWidget(new GlyphIcon(Icons::delete_sweep, 22, CustomWordbookPalette::danger()), 0, Qt::AlignCenter);
    // Both tap handlers copy this guarded pointer instead of capturing the bar, and test it on
    // each tap, since the controller may be gone by then.
    QPointer<CustomWordbookController> c = m_controller;
    m_clear->setOnTap([c] {
        if (c)
            c->clearSelectedWords();
    });
    row->addWidget(m_clear);
    m_add = new VocabularyPanel;
    m_add->setObjectName(QStringLiteral("addSelection"));
    m_add->setFixedHeight(barHeight);
    m_add->setRadius(14);
    m_add->setCursor(Qt::PointingHandCursor);
    auto *addRow = new QHBoxLayout(m_add);
    addRow->setAlignment(Qt::AlignCenter);
    addRow->addWidget(new GlyphIcon(Icons::playlist_add_check, 20, CustomWordbookPalette::onFill()));
    m_addLabel = vocabularyLabel(QString(), 16, CustomWordbookPalette::onFill(), QFont::Bold);
    addRow->addWidget(m_addLabel);
    const QString id = m_wordbookId;
    // A tap during a running add does nothing, so the same selection is not sent twice.
    m_add->setOnTap([c, id] {
        if (c && !c->isAdding())
            fw::fireAndForget(c->addSelectedWordsToWordbook(id), QStringLiteral("WordSearchBottomActions.add"));
    });
    row->addWidget(m_add, 1);
    // The extra 16 matches the layout's bottom margin, so the buttons keep their full 50 in a bar
    // 66 high.
    setFixedHeight(barHeight + 16);
    // Bound after the buttons and the label exist, because _paint uses them without a null check.
    if (c)
        fw::bindView(this, { c->selectedWords.notifier(), c->isAdding.notifier() }, [this] { _paint(); });
    _paint();
}

void WordSearchBottomActions::_paint()
{
    // A missing controller counts as an empty selection.
    const qsizetype count = m_controller ? m_controller->selectedWords.size() : 0;
    const bool adding = m_controller && m_controller->isAdding();
    m_addLabel->setText(QStringLiteral("确认添加 %1 个单词").arg(count));
    if (adding)
        m_add->setFill(DesignTokens::secondaryText(DesignTokens::isDark()));
    else
        m_add->setGradient({ DesignTokens::primary(), DesignTokens::secondary() });
    m_add->setEnabled(!adding);
    m_add->update();
    const bool visible = count > 0;
    // Going from 3 to 4 words changes the label and stops here; the slide runs when the count
    // leaves zero.
    if (visible == m_shown)
        return;
    m_shown = visible;
    if (!visible) {
        hide();
        return;
    }
    show();
    raise();
    if (parentWidget()) {
        // Slides up from below its resting place.
        const QPoint rest = pos();
        auto *slide = new QPropertyAnimation(this, "pos", this);
        slide->setDuration(slideMs);
        // With a height of 66 and a resting y of 734, the slide starts at 800 and ends at 734.
        slide->setStartValue(rest + QPoint(0, height()));
        slide->setEndValue(rest);
        slide->setEasingCurve(QEasingCurve::OutCubic);
        // The animation frees itself when done, so repeated slides do not pile up as children of
        // the bar.
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
}
