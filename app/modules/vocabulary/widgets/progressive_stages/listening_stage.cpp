/*
 * Turns the controller's current listening question into widgets: a card with a play button, a
 * column of answer buttons and a hint. buildContent reads the question and the chosen index,
 * creates the three parts and hands them to buildChoiceLayout, which places them for a narrow or a
 * wide screen. A tap goes back to the controller as an option index; the stage itself stores no
 * answer. The layout, option column and speech helpers are static and work from their arguments
 * alone.
 */
#include "modules/vocabulary/widgets/progressive_stages/listening_stage.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "framework/observable.h"
#include "modules/vocabulary/learning/progressive_learning/progressive_learning_controller.h"
#include "modules/vocabulary/widgets/progressive_stages/progressive_stage_palette.h"
#include "modules/vocabulary/widgets/progressive_stages/stage_option_button.h"
#include "modules/vocabulary/widgets/progressive_stages/word_detail_stage_widgets.h"
#include "widgets/transparent_scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ListeningStage::ListeningStage(ProgressiveLearningController &controller, QWidget *parent)
    : ProgressiveStageScreen(controller, parent)
{
    setObjectName(QStringLiteral("ListeningStage"));
    // These are the two values buildContent reads, so content that comes to depend on another
    // controller value needs its notifier added here.
    watch({ controller.listeningQuestion.notifier(), controller.selectedListeningIndex.notifier() });
    // Runs from this constructor because a virtual call made during the base constructor would not
    // reach this class's buildContent.
    rebuild();
}

void ListeningStage::_playAudio(const ProgressiveStageScreen &screen, const QString &text)
{
    screen.speak(text, QStringLiteral("ru"));
}

// The column is returned without a parent, so the caller must place it in a layout or delete it.
QWidget *ListeningStage::buildOptionColumn(
    const QStringList &options, int selected, int correct, bool isDark, std::function<void(int)> onChoose)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (int i = 0; i < options.size(); ++i) {
        auto *button
            = new StageOptionButton(i, options.at(i), StageOptionButton::stateFor(i, selected, correct), isDark);
        // Handlers are attached only while the question is open. Once an index is chosen, stateFor
        // gives no button the unanswered state, so the buttons are disabled as well.
        if (selected == -1) {
            // The button is the context of its own connection, so the handler goes when the button
            // does. i and onChoose are captured by value because the tap comes after this function
            // has returned.
            QObject::connect(button, &QAbstractButton::clicked, button, [onChoose, i] {
                if (onChoose)
                    onChoose(i);
            });
        }
        layout->addWidget(button);
    }
    return column;
}

// Adding card, options and hint to a layout reparents them, so the returned widget owns all three.
// offeredWidth matters only in the wide layout.
QWidget *ListeningStage::buildChoiceLayout(
    bool wide, int offeredWidth, bool isDark, QWidget *card, QWidget *options, QWidget *hint)
{
    if (!wide) {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(24, 16, 24, 16);
        column->setSpacing(20);
        column->addWidget(card);
        column->addWidget(options);
        column->addWidget(hint);
        column->addStretch(1);
        return makeTransparentScrollArea(body);
    }
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *questionBody = new QWidget;
    auto *question = new QVBoxLayout(questionBody);
    question->setContentsMargins(48, 48, 48, 48);
    question->setSpacing(20);
    // The stretches above and below share the spare height equally, which centres card and hint.
    question->addStretch(1);
    question->addWidget(card);
    question->addWidget(hint);
    question->addStretch(1);
    layout->addWidget(makeTransparentScrollArea(questionBody), 1);
    auto *divider = new QWidget;
    divider->setFixedWidth(1);
    // A plain QWidget fills itself with the palette's Window colour only with this set, so the
    // divider colour below depends on it.
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window,
        isDark ? withOpacity(ProgressiveStagePalette::white(), 0.1)
               : withOpacity(ProgressiveStagePalette::grey(), 0.2));
    divider->setPalette(dividerPalette);
    layout->addWidget(divider);
    auto *panelBody = new QWidget;
    auto *panel = new QVBoxLayout(panelBody);
    panel->setContentsMargins(24, 24, 24, 24);
    panel->addWidget(options);
    panel->addStretch(1);
    QWidget *panelScroll = makeTransparentScrollArea(panelBody);
    // An offered width of 1200 gives 320 pixels, 1201 gives 360. The question side has the stretch
    // of 1 and takes the rest.
    panelScroll->setFixedWidth(offeredWidth > 1200 ? 360 : 320);
    layout->addWidget(panelScroll);
    return row;
}

QWidget *ListeningStage::buildContent(bool wide)
{
    ProgressiveLearningController &c = controller();
    const ListeningQuestionPtr question = c.listeningQuestion();
    // The question may be absent, or present without its word; both end here, before anything
    // below dereferences them.
    if (!question || !question->word) {
        auto *waiting = new QLabel(QStringLiteral("正在准备题目..."));
        waiting->setObjectName(QStringLiteral("questionWaiting"));
        waiting->setAlignment(Qt::AlignCenter);
        AppFont::setScaledFont(waiting, 15);
        return waiting;
    }
    const bool dark = DesignTokens::isDark();
    auto *cardContent = new QWidget;
    auto *column = new QVBoxLayout(cardContent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addWidget(WordDetailStageWidgets::buildStageLabel(QStringLiteral("听音选词")), 0, Qt::AlignHCenter);
    // Held as a string of its own, so the play handler needs neither the question nor its word
    // later on.
    const QString word = question->word->text();
    QPointer<ListeningStage> self = this;
    column->addWidget(WordDetailStageWidgets::buildPlayButton(64,
                          [self, word] {
                              if (self)
                                  _playAudio(*self, word);
                          }),
        0, Qt::AlignHCenter);
    QWidget *card = WordDetailStageWidgets::buildProgressiveCard(cardContent, dark);

    const int selected = c.selectedListeningIndex();
    // The handler checks this guard at tap time, so a tap after the controller is gone does
    // nothing.
    QPointer<ProgressiveLearningController> controllerGuard = &c;
    QWidget *options
        = buildOptionColumn(question->options, selected, question->correctIndex, dark, [controllerGuard](int i) {
              if (controllerGuard)
                  controllerGuard->handleListeningAnswer(i);
          });
    auto *hint = new QLabel(selected == -1 ? QStringLiteral("🎧 先播放发音，再选择对应的单词") : QString());
    hint->setObjectName(QStringLiteral("stageHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    AppFont::setScaledFont(hint, 14);
    QPalette hintPalette = hint->palette();
    hintPalette.setColor(QPalette::WindowText, DesignTokens::secondaryText(dark));
    hint->setPalette(hintPalette);
    hint->setVisible(selected == -1);
    return buildChoiceLayout(wide, width(), dark, card, options, hint);
}
