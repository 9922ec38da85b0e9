/*
 * Shows the controller's current question by copying its state into the body's parameters once, in
 * the constructor. Nothing here refreshes the page afterwards, so a changed question or selection
 * needs a new page or an update of the body from elsewhere. Taps travel the other way, through
 * callbacks that call the controller.
 */
#include "modules/traditional_learning/question_page.h"

#include "design/icons.h"
#include "framework/async.h"
#include "modules/traditional_learning/traditional_learning_controller.h"
#include "modules/traditional_learning/widgets/traditional_app_bar.h"
#include "modules/traditional_learning/widgets/traditional_learning_widget.h"
#include "widgets/feedback/word_feedback_utils.h"
#include "widgets/unified_app_bar.h"
#include "widgets/unified_app_bar_button.h"

#include <QPointer>
#include <QVBoxLayout>

QuestionPage::QuestionPage(TraditionalLearningController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("QuestionPage"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // The callbacks hold this guarded pointer, so one that fires after the controller is destroyed
    // does nothing.
    QPointer<TraditionalLearningController> c(&controller);
    QWidget *slash = traditionalSlashTile([c] {
        // Slashing is ignored while there are no questions and once the run is completed.
        if (c && !c->questions.isEmpty() && !c->isCompleted.value())
            fw::fireAndForget(c->slashCurrentWord(), QStringLiteral("QuestionPage.slash"));
    });
    auto *feedback = new UnifiedAppBarButton(
        Icons::report_problem, [this] { _onFeedback(); }, QStringLiteral("反馈错误"));
    feedback->setObjectName(QStringLiteral("feedbackAction"));
    v->addWidget(traditionalAppBar(QStringLiteral("传统学习"), Icons::school,
        { slash, feedback, traditionalProgressBox(_getProgressText(controller)) }, [c] {
            if (c)
                c->backAndSaveRecords();
        }));

    const std::optional<LearningQuestion> q = controller.currentQuestion();
    TraditionalLearningWidget::Params p;
    // With no current question the parameters keep their defaults and the page is still built.
    if (q) {
        p.prompt = q->prompt;
        p.language = q->language;
        p.answerWord = q->answerWord;
        // The lookup key is the answer word of a spelling question, since its prompt is the
        // translation; other questions use the prompt.
        p.pronunciation = controller.getPronunciationFromAPI(q->answerWord.value_or(q->prompt));
        p.options = q->options;
    }
    p.selectedIndex = controller.currentSelection();
    p.canGoBack = controller.canGoBack();
    p.onOptionTap = [c](int index) {
        if (c)
            c->selectAnswer(index);
    };
    p.onPrevious = [c] {
        if (c)
            fw::fireAndForget(c->previousQuestion(), QStringLiteral("QuestionPage.previous"));
    };
    p.onPlay = [c] {
        if (c)
            fw::fireAndForget(c->playAudio(), QStringLiteral("QuestionPage.play"));
    };
    p.onConfirm = [c] {
        if (c)
            c->checkAnswer();
    };
    // `p` is moved from here, so every parameter and callback must be set before this point.
    m_body = new TraditionalLearningWidget(std::move(p), this);
    v->addWidget(m_body, 1);
}

QString QuestionPage::_getProgressText(const TraditionalLearningController &controller)
{
    const int n = int(controller.questions.size());
    const int shown = controller.currentQuestionIndex.value() + 1;
    // The total is the smaller of question count and goal: at index 4 with a goal of 20, 30
    // questions show "5/20" and 12 questions show "5/12".
    return QString::number(shown) + QLatin1Char('/')
        + QString::number(n < controller.learningGoal ? n : controller.learningGoal);
}

void QuestionPage::_onFeedback()
{
    // Read at the moment of the tap, so the report describes the question that is current then.
    const std::optional<LearningQuestion> q = m_controller.currentQuestion();
    if (!q)
        return;
    WordFeedbackUtils::ExtraLines lines;
    lines.append({ QStringLiteral("学习模式"),
        m_controller.isReviewMode().value() ? QStringLiteral("复习模式") : QStringLiteral("新学模式") });
    lines.append({ QStringLiteral("问题"), q->title });
    lines.append({ QStringLiteral("单词语言"), q->language });
    const int c = q->correctIndex();
    // When no option is marked correct, `c` is -1 and an empty translation is passed instead of
    // indexing the list.
    WordFeedbackUtils::showWordFeedbackDialog(
        q->prompt, c >= 0 ? q->options.at(c).text : QString(), std::nullopt, std::nullopt, lines);
}
