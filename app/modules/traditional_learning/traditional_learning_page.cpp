/*
 * Shows one view at a time for the learning session and swaps it as the controller's values
 * change. Bound notifiers lead to _rebuild, which asks kindFor what to show and forms a key from
 * that kind and the content's identity; an unchanged key ends the call. Otherwise _buildView makes
 * a fresh widget, which takes the old one's place in the layout, with a fade and slide for
 * questions and results. Taps and back requests go to the controller, and whatever they change
 * there returns through the same path. The key and kind must be stored before the new view is
 * built.
 */
#include "modules/traditional_learning/traditional_learning_page.h"

#include "config/routes.h"
#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/back_guard.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "framework/observable.h"
#include "framework/picture.h"
#include "modules/learning_run/completion/learning_completion_data.h"
#include "modules/learning_run/completion/learning_completion_widget.h"
#include "modules/learning_run/learning_empty_state.h"
#include "modules/traditional_learning/question_page.h"
#include "modules/traditional_learning/result_page.h"
#include "modules/traditional_learning/services/traditional_learning_audio_service.h"
#include "modules/traditional_learning/services/traditional_learning_data_service.h"
#include "modules/traditional_learning/traditional_learning_controller.h"
#include "modules/traditional_learning/widgets/sentence_reconstruction_widget.h"
#include "modules/traditional_learning/widgets/traditional_app_bar.h"
#include "widgets/app_background.h"
#include "widgets/page_loading.h"
#include "widgets/tap_area.h"
#include "widgets/unified_app_bar.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Both halves of a switch use this length, so the old picture goes at about the moment the new
// view comes to rest.
constexpr int kSwitchMs = 300;

/// Opacity and slide (as a share of the width) of a switched view at eased progress `t`: 0 is
/// out of sight, 1 in place. The incoming view runs it forwards, the outgoing one backwards.
std::pair<qreal, qreal> switchFrame(qreal t)
{
    // The slide is eased a second time, so it closes faster than the opacity rises. In a view 800
    // wide, t = 0 gives opacity 0 and a shift of 0.05 * 800 = 40; t = 0.5 gives opacity 0.5 and
    // 0.125 * 0.05 * 800 = 5.
    return { t, (1 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t)) * 0.05 };
}

// Returns the animation unstarted so that the caller can connect its handlers first. The owner is
// its parent, so a view deleted halfway through a switch takes its animation with it.
QVariantAnimation *switchAnimation(QObject *owner, bool forwards)
{
    auto *animation = new QVariantAnimation(owner);
    animation->setDuration(kSwitchMs);
    animation->setStartValue(forwards ? 0.0 : 1.0);
    animation->setEndValue(forwards ? 1.0 : 0.0);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    return animation;
}

// The incoming view fades in and slides from 5 % of its width to its place (300 ms).
void traditionalPageTransition(QWidget *view)
{
    auto *effect = new QGraphicsOpacityEffect(view);
    // Set before the view is first painted, or it would flash at full strength ahead of the fade.
    effect->setOpacity(0);
    view->setGraphicsEffect(effect);
    QVariantAnimation *animation = switchAnimation(view, true);
    QObject::connect(animation, &QVariantAnimation::valueChanged, view, [effect, view](const QVariant &v) {
        const auto [opacity, slide] = switchFrame(v.toDouble());
        effect->setOpacity(opacity);
        // The layout owns the view's position, so the slide pushes the content in with a left
        // margin instead of moving the widget.
        view->setContentsMargins(int(slide * view->width()), 0, 0, 0);
    });
    // Clearing the effect also deletes it, which is why this waits for the end: the handler above
    // still uses the raw pointer until then. The margins go back to zero, so a switched view must
    // not rely on outer contents margins of its own.
    QObject::connect(animation, &QVariantAnimation::finished, view, [view] {
        view->setGraphicsEffect(nullptr);
        view->setContentsMargins(0, 0, 0, 0);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// The outgoing view, as a picture (the live one would redraw for the new question), runs the same
// switch backwards beneath the incoming one and goes when it ends.
QLabel *fadeOutgoing(QWidget *outgoing, QWidget *incoming)
{
    // A sibling of the outgoing view, outside the layout, so that the same geometry applies and
    // the layout does not move it.
    auto *ghost = new QLabel(outgoing->parentWidget());
    ghost->setObjectName(QStringLiteral("outgoingView"));
    ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The picture has to be taken while the outgoing view is still shown and laid out; _rebuild
    // hides it straight afterwards.
    ghost->setPixmap(fw::grabPicture(outgoing));
    const QRect place = outgoing->geometry();
    ghost->setGeometry(place);
    auto *effect = new QGraphicsOpacityEffect(ghost);
    ghost->setGraphicsEffect(effect);
    ghost->show();
    // Stacking works between siblings only, so the incoming view must already have been put into
    // the layout.
    ghost->stackUnder(incoming);
    QVariantAnimation *animation = switchAnimation(ghost, false);
    QObject::connect(animation, &QVariantAnimation::valueChanged, ghost, [effect, ghost, place](const QVariant &v) {
        const auto [opacity, slide] = switchFrame(v.toDouble());
        effect->setOpacity(opacity);
        // Measured from the stored place, not from the current position, or the shifts would add
        // up from frame to frame.
        ghost->move(place.topLeft() + QPoint(int(slide * place.width()), 0));
    });
    // The page holds this label through a QPointer, which turns null by itself once the label is
    // deleted.
    QObject::connect(animation, &QVariantAnimation::finished, ghost, &QObject::deleteLater);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return ghost;
}

// The bar keeps its own height and the body takes the rest. The frame is returned without a
// parent; the page's layout adopts it.
QWidget *traditionalFramed(QWidget *bar, QWidget *body)
{
    auto *frame = new QWidget;
    auto *v = new QVBoxLayout(frame);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(bar);
    v->addWidget(body, 1);
    return frame;
}

} // namespace

TraditionalLearningPage::TraditionalLearningPage(QWidget *parent, bool withSections)
    : QWidget(parent), m_controller(fw::Container::instance().find<TraditionalLearningController>()),
      m_withSections(withSections)
{
    setObjectName(QStringLiteral("TraditionalLearningPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QWidget;
    // _rebuild puts its views into this layout, so it has to exist before the first call below.
    m_layout = new QVBoxLayout(frame);
    m_layout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AppBackground(frame));
    TraditionalLearningController &c = m_controller;
    // These are the values that kindFor and the key in _rebuild depend on. A value newly used
    // there has to be listed here too, or its change would not reach the page. Calls that alter
    // nothing visible end at the key test.
    fw::bindView(this,
        { c.isLoading.notifier(), c.emptyReason.notifier(), c.learningWords().notifier(), c.questions.notifier(),
            c.isCompleted.notifier(), c.showSentenceReconstruction().notifier(), c.currentSentenceData().notifier(),
            c.showResult.notifier(), c.currentQuestionIndex.notifier(), c.selectedAnswerIndex.notifier() },
        [this] { _rebuild(); });
    // The guard may still be asked after the controller has gone; the QPointer then makes it do
    // nothing.
    QPointer<TraditionalLearningController> controller(&c);
    fw::setBackGuard(this, [controller] {
        if (controller)
            controller->backAndSaveRecords();
    });
    // Shows the state as it is now, without waiting for a first change.
    _rebuild();
}

// The order of the tests is the order of precedence: loading hides everything else, and an empty
// reason hides any questions left in the lists. It reads the controller and changes nothing, so it
// can be called at any time.
TraditionalLearningPage::ViewKind TraditionalLearningPage::kindFor(const TraditionalLearningController &c)
{
    if (c.isLoading.value())
        return ViewKind::loading;
    if (c.emptyReason.value())
        return ViewKind::emptyState;
    // Words may be present before their questions are. Testing this ahead of completion means that
    // the completion view needs both lists filled.
    if (c.learningWords().isEmpty() || c.questions.isEmpty())
        return ViewKind::preparing;
    if (c.isCompleted.value())
        return ViewKind::completion;
    // Until it is cleared after a move, the answer state is the previous question's: the question
    // now current is shown unanswered.
    if (!c.answerStateIsCurrent())
        return ViewKind::question;
    // The flag alone is not enough: without sentence data the choice falls through to the result
    // or the question.
    if (c.showSentenceReconstruction().value() && c.currentSentenceData().value())
        return ViewKind::sentence;
    return c.showResult.value() ? ViewKind::result : ViewKind::question;
}

// Brings the view in line with the controller and can be called as often as wanted. The key
// decides: the same key keeps the present widget with its inner state, a different key replaces
// it.
void TraditionalLearningPage::_rebuild()
{
    const TraditionalLearningController &c = m_controller;
    const ViewKind kind = kindFor(c);
    // For loading, preparing and completion the kind is the whole key, so other values may change
    // without rebuilding those views.
    QString key = QString::number(int(kind));
    const std::optional<LearningQuestion> question = c.currentQuestion();
    const QString wordId = question ? question->wordId : QString();
    switch (kind) {
    case ViewKind::emptyState:
        // The reason can be dereferenced because kindFor picks this kind only when one is set.
        key += QLatin1Char(':') + QString::number(int(*c.emptyReason.value()));
        break;
    case ViewKind::sentence:
        key += QLatin1Char(':') + c.currentSentenceData().value()->id;
        break;
    // A slash moves the following word into the same place: the word is part of the key.
    case ViewKind::question:
        // Question 3 with word id w7 gives "question_3_w7:-2" while nothing is picked and
        // "question_3_w7:1" once option 1 is. The part before the colon names the question, the
        // part after it the pick, and the animation test below compares only the first.
        key = QStringLiteral("question_%1_%2:%3")
                  .arg(c.currentQuestionIndex.value())
                  .arg(wordId)
                  .arg(c.currentSelection().value_or(-2));
        break;
    case ViewKind::result:
        key = QStringLiteral("result_%1_%2").arg(c.currentQuestionIndex.value()).arg(wordId);
        break;
    default:
        break;
    }
    // The first call has no view yet and therefore builds one whatever the key is.
    if (key == m_key && m_view)
        return;
    // A new question or result slides in; a changed pick on the same question does not.
    const bool animate = (kind == ViewKind::question || kind == ViewKind::result)
        && !(m_kind == kind && m_key.section(QLatin1Char(':'), 0, 0) == key.section(QLatin1Char(':'), 0, 0));
    // Stored only now because the animation test needs the previous values, and before _buildView
    // because that switches on m_kind.
    m_key = key;
    m_kind = kind;
    QWidget *next = _buildView();
    if (m_view) {
        // The replacement inherits the slot and its stretch, and becomes a child of the same
        // parent, which fadeOutgoing relies on. A page that is not visible gets no outgoing
        // picture.
        m_layout->replaceWidget(m_view, next);
        if (animate && m_view->isVisible())
            m_outgoing = fadeOutgoing(m_view, next);
        m_view->hide();
        // Deletion is deferred because this call may have started in a handler of the very view
        // being removed.
        m_view->deleteLater();
    } else {
        // First view only; the stretch given here stays with the slot through later replacements.
        m_layout->addWidget(next, 1);
    }
    m_view = next;
    if (animate)
        traditionalPageTransition(next);
}

// Each case returns a new widget without a parent, which _rebuild hands to the layout. It relies
// on m_kind being up to date.
QWidget *TraditionalLearningPage::_buildView()
{
    TraditionalLearningController &c = m_controller;
    switch (m_kind) {
    case ViewKind::loading:
        return _buildLoadingView(QStringLiteral("正在加载学习内容..."));
    case ViewKind::preparing:
        return _buildLoadingView(QStringLiteral("正在准备题目..."));
    case ViewKind::emptyState:
        return _buildEmptyState(c.emptyReason.value().value_or(LearningEmptyReason::unknown));
    case ViewKind::completion:
        return _buildCompletionView();
    case ViewKind::sentence:
        return _buildSentenceReconstructionView();
    case ViewKind::question:
        return new QuestionPage(c);
    case ViewKind::result:
        return new ResultPage(c, m_withSections);
    }
    // Reached only if m_kind holds a value outside the enumeration; the switch covers each named
    // kind.
    return _buildLoadingView(QStringLiteral("正在准备题目..."));
}

// Serves both loading and preparing, which differ only in the message. The bar's back action works
// while waiting, too.
QWidget *TraditionalLearningPage::_buildLoadingView(const QString &message)
{
    QPointer<TraditionalLearningController> c(&m_controller);
    return traditionalFramed(traditionalAppBar(QStringLiteral("传统学习"), Icons::school, {},
                                 [c] {
                                     if (c)
                                         c->backAndSaveRecords();
                                 }),
        new PageLoading(message));
}

QWidget *TraditionalLearningPage::_buildEmptyState(LearningEmptyReason reason)
{
    // Built once and kept. The pairs of title and text are matched by position, so their order
    // must follow the members of ReasonTexts.
    static const LearningEmptyState::ReasonTexts texts{
        { QStringLiteral("今日学习目标已完成"),
            QStringLiteral("您已经完成今日的学习计划\n休息一下或先去复习巩固。🌸\n可前往学习设置调整每日学习目标💗") },
        { QStringLiteral("当前没有需要复习的单词"),
            QStringLiteral("所有单词都还记得很牢固，等到复习时间再来看看吧～") },
        { QStringLiteral("暂无新的学习内容"),
            QStringLiteral("该词书暂时没有可学习的单词，试试切换其他词书或稍后再来。") },
        { QStringLiteral("学习内容加载失败"), QStringLiteral("可能是网络波动导致，请稍后重试，或返回重新进入学习。") },
    };
    QPointer<TraditionalLearningController> c(&m_controller);
    LearningEmptyState::Params params = LearningEmptyState::forReason(reason, texts);
    params.isReview = false;
    params.onBack = [c] {
        if (c)
            c->backAndSaveRecords();
    };
    params.colors = { DesignTokens::primary(), DesignTokens::secondary() };
    params.showAppBar = true;
    params.appBarTitle = QStringLiteral("传统学习");
    return new LearningEmptyState(params);
}

QWidget *TraditionalLearningPage::_buildSentenceReconstructionView()
{
    QPointer<TraditionalLearningController> c(&m_controller);
    auto *skip = new QLabel(QStringLiteral("跳过"));
    skip->setObjectName(QStringLiteral("skipAction"));
    skip->setCursor(Qt::PointingHandCursor);
    AppFont::setScaledFont(skip, 15, QFont::DemiBold);
    QPalette p = skip->palette();
    p.setColor(QPalette::WindowText, DesignTokens::primary());
    skip->setPalette(p);
    skip->setContentsMargins(8, 4, 16, 4);
    auto *skipArea = new TapArea;
    auto *sh = new QVBoxLayout(skipArea);
    sh->setContentsMargins(0, 0, 0, 0);
    sh->addWidget(skip);
    // The skip is handed to a microtask instead of being run inside the tap, since it can lead to
    // a rebuild that removes this view along with the tapped area. The controller is tested at
    // both points because it may go in between.
    skipArea->onTap = [c] {
        if (c)
            fw::microtask(c, [c] {
                if (c)
                    c->skipSentenceReconstruction();
            });
    };
    QWidget *bar = traditionalAppBar(QStringLiteral("句子练习"), Icons::reorder, { skipArea }, [c] {
        if (c)
            c->backAndSaveRecords();
    });
    const std::optional<SentenceReconstructionData> data = m_controller.currentSentenceData().value();
    QWidget *body = nullptr;
    // kindFor chooses this view only when data is present, so the label is a fallback.
    if (!data) {
        auto *label = new QLabel(QStringLiteral("数据加载失败"));
        label->setAlignment(Qt::AlignCenter);
        body = label;
    } else {
        body = new SentenceReconstructionWidget(
            *data,
            [c](SentenceReconstructionResult result) {
                if (c)
                    c->onSentenceReconstructionCompleted(result);
            },
            [c] {
                if (c)
                    c->playSentenceAudio();
            },
            m_controller.audioService().speech());
    }
    return traditionalFramed(bar, body);
}

QWidget *TraditionalLearningPage::_buildCompletionView()
{
    TraditionalLearningController &c = m_controller;
    // Read once while the view is built: the completion key stays the same, so the figures stand
    // still while this view is shown. A missing entry counts as 0.
    const QVariantMap stats = c.getLearningStatistics();
    const int correct = stats.value(QStringLiteral("correctCount")).toInt();
    const int answered = stats.value(QStringLiteral("totalAnswered")).toInt();
    const int total = c.sessionWordCount();
    const int asked = int(c.questions.size());
    const bool review = c.isReviewMode().value();
    // With 7 correct out of 8 answered this gives 87.5, and the wrong count below gives 1. The
    // test avoids dividing by zero when nothing was answered.
    const double accuracy = answered >= 1 ? double(correct) / answered * 100 : 0;
    QPointer<TraditionalLearningController> controller(&c);
    LearningCompletionData::Arguments a;
    a.totalWords = total;
    a.correctCount = correct;
    a.wrongCount = answered >= 1 ? answered - correct : 0;
    a.accuracy = accuracy;
    // An estimate of two minutes per question, not a measured time: 10 questions are shown as 20
    // minutes.
    a.duration = std::chrono::minutes(asked * 2);
    a.isReview = review;
    a.onAdjustTarget = [] {
        fw::fireAndForget(
            fw::Navigator::instance().toNamed(Routes::studySettings), QStringLiteral("TraditionalLearningPage"));
    };
    // Whether there is a page to go back to is asked at the tap, not when the view is built, as
    // the navigation stack may have changed by then.
    a.onMainAction = [controller] {
        if (controller)
            controller->finishFromCompletion(fw::Navigator::instance().canBack());
    };
    const auto again = [controller] {
        if (controller)
            fw::fireAndForget(controller->restartReview(), QStringLiteral("TraditionalLearningPage.again"));
    };
    // Only one of the two callbacks is set, and both restart through the same controller call.
    if (review)
        a.onReviewAgain = again;
    else
        a.onLearnAgain = again;
    // Takes the numbers by value, so what is shared matches what this view displays even if the
    // controller has moved on.
    a.onShare = [controller, total, correct, review, accuracy] {
        if (controller)
            fw::fireAndForget(controller->shareTraditionalLearningAchievement(total, correct, review, accuracy),
                QStringLiteral("TraditionalLearningPage.share"));
    };
    QPointer<TraditionalLearningController> back(&c);
    return traditionalFramed(traditionalAppBar(QStringLiteral("学习完成"), Icons::celebration, {},
                                 [back] {
                                     if (back)
                                         back->backAndSaveRecords();
                                 }),
        new LearningCompletionWidget(LearningCompletionData::create(std::move(a))));
}
