/*
 * Fills in the question-specific parts of ChoiceStageScreen for translating one word. The
 * controller owns both the question and the selected index, and this class keeps no copy: it reads
 * them afresh through question() and selectedIndex() and sends a tap back through choose(). The
 * constructor hands the notifiers of both values to watchChoice() before the first build. The hint
 * and the card are new widgets on each call, so they hold the state they were built with.
 */
#include "modules/progressive_learning/stages/multiple_choice_stage.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "framework/observable.h"
#include "modules/progressive_learning/progressive_learning_controller.h"
#include "modules/progressive_learning/stages/listening_stage.h"
#include "modules/progressive_learning/stages/progressive_stage_palette.h"
#include "modules/progressive_learning/stages/word_detail_stage_widgets.h"
#include "widgets/glyph_icon.h"
#include "widgets/word_lookup/clickable_word.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

/// The tinted hint box under the question.
class ChoiceHintBox : public QWidget {
public:
    // The icon and the text are picked from `answered` here and have no setter, so a change of
    // state needs a new box.
    ChoiceHintBox(bool answered, bool dark)
    {
        setObjectName(QStringLiteral("stageHint"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(24, 24, 24, 24);
        row->setSpacing(10);
        row->addWidget(new GlyphIcon(answered ? Icons::info : Icons::touch_app, 20, DesignTokens::primary(), this));
        m_text = new QLabel(
            answered ? QStringLiteral("正在自动进入下一题...") : QStringLiteral("请选择正确的中文翻译"), this);
        m_text->setObjectName(QStringLiteral("stageHintText"));
        m_text->setWordWrap(true);
        AppFont::setScaledFont(m_text, 14);
        QPalette p = m_text->palette();
        p.setColor(QPalette::WindowText, DesignTokens::mainText(dark));
        m_text->setPalette(p);
        row->addWidget(m_text, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Only the rounded shape is filled, so the parent's background stays visible in the
        // corners and through the 5% tint.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 16, 16);
        painter.fillPath(path, withOpacity(DesignTokens::primary(), 0.05));
    }

private:
    QLabel *m_text = nullptr;
};

} // namespace

MultipleChoiceStage::MultipleChoiceStage(ProgressiveLearningController &controller, QWidget *parent)
    : ChoiceStageScreen(controller, parent)
{
    setObjectName(QStringLiteral("MultipleChoiceStage"));
    watchChoice(controller.multipleChoiceQuestion.notifier(), controller.selectedChoiceIndex.notifier());
    // The first build has to wait for this constructor: while a base constructor runs, virtual
    // calls do not yet reach the overrides below.
    rebuild();
}

// An empty result means the controller has no question at present, so callers must test it before
// reading the word or options.
std::optional<ChoiceStageScreen::Question> MultipleChoiceStage::question() const
{
    const MultipleChoiceQuestionPtr q = controller().multipleChoiceQuestion();
    if (!q)
        return std::nullopt;
    return Question{ q.get(), q->word, q->options, q->correctIndex };
}

int MultipleChoiceStage::selectedIndex() const
{
    return controller().selectedChoiceIndex();
}

void MultipleChoiceStage::choose(int index)
{
    controller().handleMultipleChoiceAnswer(index);
}

QWidget *MultipleChoiceStage::buildHint(bool answered, bool isDark)
{
    return new ChoiceHintBox(answered, isDark);
}

QWidget *MultipleChoiceStage::buildQuestionCard(const Question &question, bool isDark)
{
    const bool dark = isDark;
    const QString word = question.word->text();
    auto *cardContent = new QWidget;
    auto *column = new QVBoxLayout(cardContent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(WordDetailStageWidgets::buildStageLabel(QStringLiteral("选择翻译")), 0, Qt::AlignHCenter);
    auto *wordLabel = new ClickableWord(
        word, 32, true, [](const QString &w) { WordQueryBottomSheetManager::instance().openWordQueryBottomSheet(w); },
        true, Qt::AlignHCenter);
    wordLabel->setObjectName(QStringLiteral("questionWord"));
    wordLabel->setWordWrap(true);
    // The displayed text is swapped for the breakable() form after construction, while the
    // constructor and the play button get the plain word.
    wordLabel->setText(WordDetailStageWidgets::breakable(word));
    column->addWidget(wordLabel);
    auto *handRow = new QHBoxLayout;
    handRow->setSpacing(10);
    // This stretch and its equal after the play button keep the handwriting and the button centred
    // together.
    handRow->addStretch(1);
    auto *cursive = new QLabel(WordDetailStageWidgets::breakable(word));
    cursive->setObjectName(QStringLiteral("handwriting"));
    cursive->setWordWrap(true);
    AppFont::setScaledFont(cursive, QFont(WordDetailStageWidgets::handwritingFamily()), 22);
    QPalette cursivePalette = cursive->palette();
    cursivePalette.setColor(QPalette::WindowText,
        dark ? withOpacity(ProgressiveStagePalette::white(), 0.38) : ProgressiveStagePalette::lightGreyText());
    cursive->setPalette(cursivePalette);
    handRow->addWidget(cursive);
    // The callback can run after this function has returned, so it holds its own copy of the word
    // and a guarded pointer that turns null when the stage is destroyed.
    QPointer<MultipleChoiceStage> self = this;
    handRow->addWidget(WordDetailStageWidgets::buildPlayButton(36, [self, word] {
        if (self)
            ListeningStage::_playAudio(*self, word);
    }));
    handRow->addStretch(1);
    column->addLayout(handRow);
    return WordDetailStageWidgets::buildProgressiveCard(cardContent, dark);
}
