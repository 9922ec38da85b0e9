/*
 * Connects the shared choice screen to the controller's listening question. question() and
 * selectedIndex() read the controller's observables, and choose() hands the tapped index back, so
 * the stage holds no answer of its own. The card shows only a label and a play button, leaving the
 * word to be heard and not read. Playback goes through the base screen's speak().
 */
#include "modules/progressive_learning/stages/listening_stage.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "framework/observable.h"
#include "modules/progressive_learning/progressive_learning_controller.h"
#include "modules/progressive_learning/stages/word_detail_stage_widgets.h"

#include <QLabel>
#include <QVBoxLayout>

ListeningStage::ListeningStage(ProgressiveLearningController &controller, QWidget *parent)
    : ChoiceStageScreen(controller, parent)
{
    setObjectName(QStringLiteral("ListeningStage"));
    watchChoice(controller.listeningQuestion.notifier(), controller.selectedListeningIndex.notifier());
    // The first build has to start here: while the base constructor runs, virtual calls do not yet
    // reach the overrides of this class.
    rebuild();
}

void ListeningStage::_playAudio(const ProgressiveStageScreen &screen, const QString &text)
{
    screen.speak(text, QStringLiteral("ru"));
}

std::optional<ChoiceStageScreen::Question> ListeningStage::question() const
{
    const ListeningQuestionPtr q = controller().listeningQuestion();
    if (!q)
        return std::nullopt;
    // The address of the question object serves as its identity, so a new object leads to a
    // rebuild even if its word and options are equal.
    return Question{ q.get(), q->word, q->options, q->correctIndex };
}

int ListeningStage::selectedIndex() const
{
    return controller().selectedListeningIndex();
}

void ListeningStage::choose(int index)
{
    controller().handleListeningAnswer(index);
}

QWidget *ListeningStage::buildQuestionCard(const Question &question, bool isDark)
{
    auto *cardContent = new QWidget;
    auto *column = new QVBoxLayout(cardContent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addWidget(WordDetailStageWidgets::buildStageLabel(QStringLiteral("听音选词")), 0, Qt::AlignHCenter);
    const QString word = question.word->text();
    // The click handler holds its own copy of the word and a guarded pointer to the stage, so it
    // depends on neither the Question passed in nor the stage still being there.
    QPointer<ListeningStage> self = this;
    column->addWidget(WordDetailStageWidgets::buildPlayButton(64,
                          [self, word] {
                              if (self)
                                  _playAudio(*self, word);
                          }),
        0, Qt::AlignHCenter);
    return WordDetailStageWidgets::buildProgressiveCard(cardContent, isDark);
}

QWidget *ListeningStage::buildHint(bool answered, bool isDark)
{
    // Returning null makes the base class remove the hint once an option is chosen.
    if (answered)
        return nullptr;
    auto *hint = new QLabel(QStringLiteral("🎧 先播放发音，再选择对应的单词"));
    hint->setObjectName(QStringLiteral("stageHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    AppFont::setScaledFont(hint, 14);
    QPalette hintPalette = hint->palette();
    hintPalette.setColor(QPalette::WindowText, DesignTokens::secondaryText(isDark));
    hint->setPalette(hintPalette);
    return hint;
}
