/*
 * Shows the outcome of the answered question. The constructor first starts the controller's
 * result-page work and has missing answer indices repaired, then takes a snapshot of the answer
 * and word details for the app bar and body. Later actions go back to the controller through
 * guarded callbacks. The body and the feedback dialog both get their translation from
 * `translationOf`, so the two follow the same rule for spelling and ordinary questions.
 */
#include "modules/traditional_learning/result_page.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "modules/favorites/widgets/favorite_word_button.h"
#include "modules/learning_run/traditional_box.h"
#include "modules/learning_run/traditional_learning_palette.h"
#include "modules/traditional_learning/question_page.h"
#include "modules/traditional_learning/traditional_learning_controller.h"
#include "modules/traditional_learning/widgets/learning_result_widget.h"
#include "modules/traditional_learning/widgets/traditional_app_bar.h"
#include "utils/log_utils.h"
#include "widgets/feedback/word_feedback_utils.h"
#include "widgets/unified_app_bar.h"
#include "widgets/unified_app_bar_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Review mode gets the primary colour and a border, new learning a grey without one; text and 12 %
// fill share the same colour.
QWidget *resultModeBadge(bool review)
{
    auto *badge = new TraditionalBox(10);
    badge->setObjectName(QStringLiteral("modeBadge"));
    const QColor colour = review ? DesignTokens::primary() : TraditionalPalette::grey();
    badge->setFill(withOpacity(colour, 0.12));
    if (review)
        badge->setBorder(DesignTokens::primary(), 1);
    auto *h = new QHBoxLayout(badge);
    h->setContentsMargins(8, 4, 8, 4);
    auto *label = new QLabel(review ? QStringLiteral("复习") : QStringLiteral("新学"));
    AppFont::setScaledFont(label, 12, QFont::Medium);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    h->addWidget(label);
    return badge;
}

} // namespace

ResultPage::ResultPage(TraditionalLearningController &controller, bool withSections, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("ResultPage"));
    // Not awaited: a constructor cannot suspend, so the page is built without waiting for the
    // playback to finish.
    fw::fireAndForget(controller.autoPlayOnResultPageIfNeeded(), QStringLiteral("ResultPage.autoPlay"));
    controller.startResultPageIndexListener();
    // This check has to run before the two reads below, so that they pick up the repaired values.
    if (!controller.selectedAnswerIndex.value() || !controller.correctAnswerIndex.value()) {
        LogUtils::printLog(QStringLiteral("ResultPage"), QStringLiteral("警告：检测到null值，这不应该发生"));
        controller._ensureAnswerStateIntegrity();
    }
    // The fallbacks differ on purpose of the test further down: a missing selection becomes -1,
    // which can never count as correct, while a missing correct index becomes 0, the first option.
    const int selected = controller.selectedAnswerIndex.value().value_or(-1);
    const int correct = controller.correctAnswerIndex.value().value_or(0);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    QPointer<TraditionalLearningController> c(&controller);
    // `correct` is captured by value, so the dialog keeps the index this page was built with,
    // while it reads the question itself when tapped.
    auto *feedback = new UnifiedAppBarButton(
        Icons::report_problem, [this, correct] { _showFeedbackDialog(correct); }, QStringLiteral("反馈错误"));
    feedback->setObjectName(QStringLiteral("feedbackAction"));
    v->addWidget(traditionalAppBar(QStringLiteral("学习结果"), Icons::school,
        { feedback, resultModeBadge(controller.isReviewMode().value()),
            traditionalProgressBox(QuestionPage::_getProgressText(controller)) },
        [c] {
            if (c)
                c->backAndSaveRecords();
        }));

    const std::optional<LearningQuestion> q = controller.currentQuestion();
    LearningResultWidget::Params p;
    if (q) {
        // All word details are looked up under this key: the answer word of a spelling question,
        // else the prompt.
        const QString key = q->answerWord.value_or(q->prompt);
        p.word = key;
        // A spelling question displays its answer word, which is treated as Russian, so the
        // language of its prompt does not apply.
        p.language = q->answerWord ? QStringLiteral("ru") : q->language;
        p.translation = translationOf(controller, correct);
        p.pronunciation = controller.getPronunciationFromAPI(key);
        p.partOfSpeech = controller.getPartOfSpeechFromAPI(key);
        p.explanation = controller.getExplanationFromAPI(key);
        p.exampleSentence = controller.getExampleSentenceFromAPI(key);
        p.exampleTranslation = controller.getExampleTranslationFromAPI(key);
    }
    // The first test rules out an unanswered question: selected 2 with correct 2 is right,
    // selected -1 is wrong whatever the correct index.
    p.isCorrect = selected >= 0 && selected == correct;
    p.wordId = controller.resultPageWordId.value();
    p.withSections = withSections;
    // The id published for the result page comes first; the current word's id is used only when
    // that is unset.
    const QString heartId = controller.resultPageWordId.value().value_or(controller.getCurrentWordId());
    // Copied out because `p` is moved into the body below, while the button factory can still be
    // called later.
    const QString heartTranslation = p.translation;
    // A factory rather than a widget: each call makes a new button without a parent, so whoever
    // calls it must take ownership.
    p.favoriteButton = [heartId, heartTranslation]() -> QWidget * {
        return new FavoriteWordButton(heartId, heartTranslation, QStringLiteral("传统学习"), 36);
    };
    p.onNext = [c] {
        if (c)
            c->handleNextFromResult();
    };
    p.onPlayAudio = [c] {
        if (c)
            fw::fireAndForget(c->playAudio(), QStringLiteral("ResultPage.play"));
    };
    p.onPlayExampleAudio = [c] {
        if (c)
            fw::fireAndForget(c->playExampleAudio(), QStringLiteral("ResultPage.playExample"));
    };
    p.onSlash = [c] {
        if (c)
            fw::fireAndForget(c->slashCurrentWord(), QStringLiteral("ResultPage.slash"));
    };
    m_body = new LearningResultWidget(std::move(p), this);
    v->addWidget(m_body, 1);
}

// A spelling question asks with the translation, so its prompt is the result and `correctIndex` is
// ignored. Otherwise the option at that index is used; an index of -1 or past the end, like a
// missing question, gives an empty string.
QString ResultPage::translationOf(const TraditionalLearningController &controller, int correctIndex)
{
    const std::optional<LearningQuestion> q = controller.currentQuestion();
    if (!q)
        return QString();
    if (q->answerWord)
        return q->prompt;
    return correctIndex >= 0 && correctIndex < q->options.size() ? q->options.at(correctIndex).text : QString();
}

void ResultPage::_showFeedbackDialog(int correctIndex)
{
    const std::optional<LearningQuestion> q = m_controller.currentQuestion();
    if (!q)
        return;
    const QString key = q->answerWord.value_or(q->prompt);
    WordFeedbackUtils::ExtraLines lines;
    lines.append({ QStringLiteral("学习模式"),
        m_controller.isReviewMode().value() ? QStringLiteral("复习模式") : QStringLiteral("新学模式") });
    // Missing details become empty strings, so the report has the same lines for every word.
    lines.append({ QStringLiteral("词性"), m_controller.getPartOfSpeechFromAPI(key).value_or(QString()) });
    lines.append({ QStringLiteral("当前进度"), QuestionPage::_getProgressText(m_controller) });
    lines.append({ QStringLiteral("例句"), m_controller.getExampleSentenceFromAPI(key).value_or(QString()) });
    // The dialog gets the same key and translation rule as the page, so a report on a spelling
    // question names the answer word, not its prompt.
    WordFeedbackUtils::showWordFeedbackDialog(
        key, translationOf(m_controller, correctIndex), m_controller.getPronunciationFromAPI(key), std::nullopt, lines);
}
