/*
 * Turns the run controller's observable state into one visible screen under an app bar, and turns
 * clicks, drags and back requests into controller calls. A change in the watched values, or the
 * controller's refreshed signal, leads to _rebuild, which describes the wanted bar and body as
 * string keys and replaces a widget only when its key differs from the stored one. Stage screens
 * get the controller itself, so a word move inside most stages leaves the widget in place. Results
 * are not stored here: the completion figures are computed from the groups when that view is
 * built. Leaving goes through _leave, after a confirmation dialog when a back request meets an
 * unfinished run.
 */
#include "modules/progressive_learning/progressive_learning_page.h"

#include "config/routes.h"
#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/back_guard.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "framework/observable.h"
#include "framework/picture.h"
#include "modules/learning_run/completion/learning_completion_widget.h"
#include "modules/learning_run/completion/learning_share_service.h"
#include "modules/learning_run/learning_empty_state.h"
#include "modules/learning_run/stage_scale_effect.h"
#include "modules/progressive_learning/progressive_exit_dialog.h"
#include "modules/progressive_learning/progressive_learning_controller.h"
#include "modules/progressive_learning/stages/listening_stage.h"
#include "modules/progressive_learning/stages/matching_stage.h"
#include "modules/progressive_learning/stages/multiple_choice_stage.h"
#include "modules/progressive_learning/stages/progressive_stage_palette.h"
#include "modules/progressive_learning/stages/review_wrong_stage.h"
#include "modules/progressive_learning/stages/sentence_reconstruction_stage.h"
#include "modules/progressive_learning/stages/spelling_stage.h"
#include "modules/progressive_learning/stages/stage_swipe_area.h"
#include "modules/progressive_learning/stages/word_detail_stage.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/feedback/word_feedback_bottom_sheet.h"
#include "widgets/page_loading.h"
#include "widgets/unified_app_bar.h"
#include "widgets/unified_app_bar_button.h"

#include <QGraphicsEffect>

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace {

/// The "斩" tile of the app bar.
class ProgressiveSlashTile : public QPushButton {
public:
    ProgressiveSlashTile() : QPushButton(QStringLiteral("斩"))
    {
        setObjectName(QStringLiteral("slashAction"));
        setToolTip(QStringLiteral("斩词"));
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
        // Without a focus policy, a click on the tile leaves the keyboard focus where it was, for
        // example in an input of the current stage.
        setFocusPolicy(Qt::NoFocus);
        AppFont::setScaledFont(this, 16, QFont::Bold);
    }

protected:
    // Paints the whole button itself and does not call the base class, so the style's frame and
    // pressed look never appear. The pressed state shows only through the stronger tint, 0.25
    // instead of 0.12.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(path, withOpacity(DesignTokens::primary(), isDown() ? 0.25 : 0.12));
        painter.setPen(DesignTokens::primary());
        painter.setFont(font());
        TextPaint::draw(painter, rect(), Qt::AlignCenter, text());
    }
};

/// The tinted chip with the group counter.
class ProgressiveGroupChip : public QLabel {
public:
    explicit ProgressiveGroupChip(const QString &text) : QLabel(text)
    {
        setObjectName(QStringLiteral("groupCounter"));
        setContentsMargins(10, 6, 10, 6);
        AppFont::setScaledFont(this, 13, QFont::DemiBold);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, DesignTokens::primary());
        setPalette(p);
    }

protected:
    // Draws the rounded tint first and lets QLabel paint its text over it. The reverse order would
    // lay the tint over the letters.
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(path, withOpacity(DesignTokens::primary(), 0.12));
        // The base class opens its own painter on this widget, and Qt allows just one active
        // painter per device, so this one has to end first.
        painter.end();
        QLabel::paintEvent(event);
    }
};

/// A fresh review screen fades in from transparent while it grows from 0.95 to full size.
void progressiveSwitchIn(QWidget *screen)
{
    auto *effect = new StageScaleEffect(screen);
    // The start values are set before the animation runs, so the screen cannot flash once at full
    // size and opacity.
    effect->set(0, 0.95);
    screen->setGraphicsEffect(effect);
    // The animation is a child of the screen: if the screen is replaced midway, the animation goes
    // with it and the captured effect pointer is not used afterwards.
    auto *animation = new QVariantAnimation(screen);
    animation->setObjectName(QStringLiteral("reviewSwitchIn"));
    animation->setDuration(ProgressiveLearningPage::reviewSwitchMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    const QEasingCurve fade(QEasingCurve::OutQuad);
    const QEasingCurve grow(QEasingCurve::OutCubic);
    QObject::connect(animation, &QVariantAnimation::valueChanged, screen, [effect, fade, grow](const QVariant &v) {
        const qreal t = v.toDouble();
        // Opacity and scale follow different curves over the same linear time. At t = 0.5 the fade
        // stands at 0.75 and the growth at 0.875, which gives a scale of 0.95 + 0.05 * 0.875 =
        // 0.99375.
        effect->set(fade.valueForProgress(t), 0.95 + 0.05 * grow.valueForProgress(t));
    });
    // The widget owns its effect, so setting null deletes it and the screen paints directly again.
    // This waits for finished because the valueChanged handler writes to the effect until then.
    QObject::connect(animation, &QVariantAnimation::finished, screen, [screen] { screen->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

/// The outgoing review screen leaves as a picture that fades out under the new one, so nothing
/// of the old screen can still be clicked.
void progressiveSwitchOut(QWidget *old, QWidget *host)
{
    auto *picture = new QLabel(host);
    picture->setObjectName(QStringLiteral("reviewSwitchOut"));
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The picture must be taken while the old screen is still shown and laid out, so the caller
    // runs this before it hides that screen.
    picture->setPixmap(fw::grabPicture(old));
    // The geometry is relative to the old screen's parent, so host has to be that same parent. The
    // picture is not put in a layout and therefore keeps this place while the new screen takes the
    // slot.
    picture->setGeometry(old->geometry());
    auto *effect = new QGraphicsOpacityEffect(picture);
    picture->setGraphicsEffect(effect);
    picture->show();
    // Puts the picture at the bottom of the host's stacking order, so the new screen fades in over
    // it.
    picture->lower();
    auto *animation = new QVariantAnimation(picture);
    animation->setDuration(ProgressiveLearningPage::reviewSwitchMs);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    animation->setEasingCurve(QEasingCurve::InQuad);
    QObject::connect(animation, &QVariantAnimation::valueChanged, picture,
        [effect](const QVariant &v) { effect->setOpacity(v.toDouble()); });
    // Deleting the picture also ends its opacity effect and the animation, which are both its
    // children.
    QObject::connect(animation, &QVariantAnimation::finished, picture, &QObject::deleteLater);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

// Takes the controller from the container as a reference, so it has to be registered before the
// page is built and has to outlive the page's use of it.
ProgressiveLearningPage::ProgressiveLearningPage(QWidget *parent)
    : QWidget(parent), m_controller(fw::Container::instance().find<ProgressiveLearningController>())
{
    setObjectName(QStringLiteral("ProgressiveLearningPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QWidget;
    m_layout = new QVBoxLayout(frame);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    outer->addWidget(new AppBackground(frame));

    ProgressiveLearningController &c = m_controller;
    // These are the values that _rebuild reads to choose the title, the counter and the body. A
    // value that starts to influence either key should be bound here too, or its change shows up
    // only with the next refresh.
    fw::bindView(this,
        { c.isLoading.notifier(), c.emptyReason.notifier(), c.isCompleted.notifier(), c.groups.notifier(),
            c.currentGroupIndex.notifier(), c.currentStage.notifier(), c.currentWordIndex.notifier() },
        [this] { _rebuild(); });
    // Covers steps that change none of the bound values. Repeated calls cost little, because
    // unchanged keys end the rebuild early.
    connect(&c, &ProgressiveLearningController::refreshed, this, [this] { _rebuild(); });
    fw::setBackGuard(this, [this] { handleBackRequest(); });
    _rebuild();
}

ProgressiveLearningPage::~ProgressiveLearningPage() = default;

QString ProgressiveLearningPage::stageTitle(LearningStage stage)
{
    switch (stage) {
    case LearningStage::wordDetail:
        return QStringLiteral("单词预览");
    case LearningStage::listening:
        return QStringLiteral("听音选词");
    case LearningStage::multipleChoice:
        return QStringLiteral("四选一测试");
    case LearningStage::reviewWrong:
        return QStringLiteral("复习答错单词");
    case LearningStage::spelling:
        return QStringLiteral("单词拼写");
    case LearningStage::reviewSpellingWrong:
        return QStringLiteral("复习拼写错误");
    case LearningStage::sentenceFill:
        return QStringLiteral("例句重组");
    case LearningStage::matching:
        return QStringLiteral("单词对对碰");
    case LearningStage::completed:
        return QStringLiteral("学习完成");
    }
    return {};
}

// Lists the stages that refuse a drag, so a stage added to the enum can be swiped unless it is
// named here.
bool ProgressiveLearningPage::swipeEnabled(LearningStage stage)
{
    return !(stage == LearningStage::wordDetail || stage == LearningStage::multipleChoice
        || stage == LearningStage::spelling);
}

// A word marked as known counts as right even if later answers were wrong. Otherwise only the
// three flags below matter, and a flag that was never set counts neither for nor against the word.
bool ProgressiveLearningPage::countsAsRight(const ProgressiveLearningWord &word)
{
    if (word.userChoice == UserChoice::know)
        return true;
    int set = 0;
    int right = 0;
    for (const std::optional<bool> &flag : { word.multipleChoiceCorrect, word.spellingCorrect, word.matchingCorrect }) {
        if (!flag)
            continue;
        ++set;
        right += *flag ? 1 : 0;
    }
    // With at most three flags the 70 % limit means that all set flags must be right: two of three
    // fail, since 2 < 2.1, and one of two fails, since 1 < 1.4. The test for set > 0 is needed
    // because 0 >= 0 would otherwise count an unanswered word as right.
    return set > 0 && right >= 0.7 * set;
}

// Walks all groups and derives the wrong count as the remainder, so correct and wrong add up to
// total. A null group is skipped, while a null word still raises the total and therefore lands
// among the wrong ones.
ProgressiveLearningPage::CompletionFigures ProgressiveLearningPage::completionFigures(
    const QList<ProgressiveGroupPtr> &groups)
{
    CompletionFigures f;
    for (const ProgressiveGroupPtr &group : groups) {
        if (!group)
            continue;
        for (const ProgressiveWordPtr &word : group->words) {
            ++f.total;
            if (word && countsAsRight(*word))
                ++f.correct;
        }
    }
    f.wrong = f.total - f.correct;
    // Accuracy is a percentage from 0 to 100, so 7 right words of 10 give 70. An empty run yields
    // 0 instead of a division by zero.
    f.accuracy = f.total ? double(f.correct) / double(f.total) * 100 : 0;
    // The duration is an estimate of two minutes per word, not a measured time: 10 words give 20
    // minutes.
    f.duration = std::chrono::minutes(f.total * 2);
    return f;
}

QString ProgressiveLearningPage::_getProgressText() const
{
    // After the last group the index runs one past the end; the finished run still reads as its
    // last group (第1/1组), never as a group that does not exist (第2/1组).
    const int groups = int(m_controller.groups.size());
    // The index counts from zero and the label from one, so index 1 of 3 groups reads 第2/3组.
    const int shown = std::min(m_controller.currentGroupIndex() + 1, std::max(groups, 1));
    return QStringLiteral("第%1/%2组").arg(shown).arg(groups);
}

// Picks the body by priority: loading hides everything else, then an empty reason, then
// completion, then a run without groups, and only after these a stage. The order matters because
// several of these states can hold at once; a completed run, for instance, still has its groups.
void ProgressiveLearningPage::_rebuild()
{
    // The app bar has its own key and is refreshed before the early return below, since the title
    // or counter may change while the body stays.
    _rebuildAppBar();
    const ProgressiveLearningController &c = m_controller;
    BodyKind kind = BodyKind::stage;
    QString key;
    if (c.isLoading()) {
        kind = BodyKind::loading;
    } else if (c.emptyReason().has_value()) {
        kind = BodyKind::emptyState;
        key = QString::number(int(*c.emptyReason()));
    } else if (c.isCompleted()) {
        kind = BodyKind::completed;
    } else if (c.groups.isEmpty()) {
        kind = BodyKind::goalDone;
    } else {
        const LearningStage stage = c.currentStage();
        // The key holds the group and the stage but not the word, so moving to the next word keeps
        // the stage's widget and whatever state it holds. Entering the same stage in the next
        // group does build a new one.
        key = QStringLiteral("%1/%2").arg(c.currentGroupIndex()).arg(int(stage));
        // Each reviewed word gets a fresh screen.
        if (stage == LearningStage::reviewWrong || stage == LearningStage::reviewSpellingWrong)
            key += QStringLiteral("_%1").arg(c.currentWordIndex());
    }
    // The kind goes in front so that equal details of different kinds cannot collide. Loading
    // gives "0:", and a stage s in the first group gives "4:0/s".
    key = QString::number(int(kind)) + QLatin1Char(':') + key;
    if (key == m_bodyKey && m_body)
        return;
    m_bodyKey = key;
    // Has to be set before _buildBody, which switches on it.
    m_bodyKind = kind;
    // The old value is kept before the next line overwrites it, because the cross-fade below needs
    // to know both sides of the change.
    const bool wasReview = m_showsReview;
    m_showsReview = kind == BodyKind::stage
        && (c.currentStage() == LearningStage::reviewWrong || c.currentStage() == LearningStage::reviewSpellingWrong);
    QWidget *next = _buildBody();
    // Only a change from one review screen to another leaves a fading picture behind; entering or
    // leaving review swaps at once. It must run before the old body is hidden, or the visibility
    // test would fail.
    if (m_body && wasReview && m_showsReview && m_body->isVisible())
        progressiveSwitchOut(m_body, m_body->parentWidget());
    if (m_body) {
        // The new body takes over the old one's place in the layout, including the stretch given
        // when the first body was added.
        m_layout->replaceWidget(m_body, next);
        m_body->hide();
        // Deletion is deferred because the rebuild can be started by a click handler inside the
        // very body being replaced.
        m_body->deleteLater();
    } else {
        m_layout->addWidget(next, 1);
    }
    m_body = next;
}

// Rebuilds the bar only when the title or the counter differs. The buttons need no update in
// between, since their handlers ask the controller for its state at the time of the click.
void ProgressiveLearningPage::_rebuildAppBar()
{
    const ProgressiveLearningController &c = m_controller;
    // A finished run keeps the title of the stage it ended in.
    const QString title = stageTitle(c.currentStage());
    const QString counter = _getProgressText();
    const QString key = title + QLatin1Char('|') + counter;
    if (key == m_appBarKey && m_appBar)
        return;
    m_appBarKey = key;
    auto *slash = new ProgressiveSlashTile;
    connect(slash, &QPushButton::clicked, this, [this] { _onSlash(); });
    auto *feedback = new UnifiedAppBarButton(
        Icons::warning, [this] { _onFeedback(); }, QStringLiteral("反馈错误"));
    feedback->setObjectName(QStringLiteral("feedbackAction"));
    auto *chip = new ProgressiveGroupChip(counter);
    UnifiedAppBar *bar = AppBarFactory::standard(title, QList<QWidget *>{ slash, feedback, chip });
    bar->setObjectName(QStringLiteral("progressiveAppBar"));
    if (m_appBar) {
        m_layout->replaceWidget(m_appBar, bar);
        m_appBar->hide();
        // Deferred as with the body: the slash tile in this bar can itself set off the change that
        // replaces it.
        m_appBar->deleteLater();
    } else {
        // Index 0 keeps the bar above the body, whichever of the two was added first.
        m_layout->insertWidget(0, bar);
    }
    m_appBar = bar;
}

QWidget *ProgressiveLearningPage::_buildBody()
{
    switch (m_bodyKind) {
    case BodyKind::loading:
        return new PageLoading(QStringLiteral("正在加载学习内容..."));
    case BodyKind::emptyState:
        return _buildEmptyState();
    case BodyKind::completed:
        return _buildCompletedView();
    case BodyKind::goalDone:
        return _buildEmptyView();
    case BodyKind::stage:
        return _buildLearningStage();
    }
    return _buildEmptyView();
}

// Serves a run without groups and is also the fallback for a kind or stage value that the switches
// do not handle.
QWidget *ProgressiveLearningPage::_buildEmptyView()
{
    auto *label = new QLabel(QStringLiteral("今日学习目标已完成"));
    label->setObjectName(QStringLiteral("goalDone"));
    label->setAlignment(Qt::AlignCenter);
    AppFont::setScaledFont(label, 16);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ProgressiveStagePalette::grey());
    label->setPalette(p);
    return label;
}

QWidget *ProgressiveLearningPage::_buildEmptyState()
{
    static const LearningEmptyState::ReasonTexts texts{
        { QStringLiteral("今日学习目标已达上限"),
            QStringLiteral("您已经完成今日的学习计划\n休息一下或先去复习巩固。🌸\n可前往学习设置调整每日学习目标💗") },
        { QStringLiteral("当前没有需要复习的内容"), QStringLiteral("系统会在合适的时间提醒你复习，耐心等待即可～") },
        { QStringLiteral("暂无新的学习内容"), QStringLiteral("该词书暂无可学习单词，试试切换其他词书或稍后再来。") },
        { QStringLiteral("学习内容加载失败"), QStringLiteral("可能是网络波动导致，请稍后重试或返回学习计划页面。") },
    };
    // The reason is normally set when this view is chosen; the fallback keeps the function usable
    // if it is not.
    const LearningEmptyReason reason = m_controller.emptyReason().value_or(LearningEmptyReason::unknown);
    QPointer<ProgressiveLearningPage> self = this;
    LearningEmptyState::Params params = LearningEmptyState::forReason(reason, texts);
    params.onBack = [self] {
        // The navigator is asked first because _leave raises a flag that is never lowered. Calling
        // it with nowhere to go back to would block later attempts to leave.
        if (self && fw::Navigator::instance().canBack())
            self->_leave();
    };
    params.colors = { DesignTokens::primary(), DesignTokens::secondary() };
    // The page already shows its own bar above the body.
    params.showAppBar = false;
    params.isReview = false;
    return new LearningEmptyState(params);
}

// Takes a snapshot of figures and mode when the view is built. The callbacks hold guarded pointers
// and test them, since they may be called after the page or the controller is gone.
QWidget *ProgressiveLearningPage::_buildCompletedView()
{
    const CompletionFigures f = completionFigures(m_controller.groups());
    const bool review = m_controller.isReviewMode();
    QPointer<ProgressiveLearningPage> self = this;
    QPointer<ProgressiveLearningController> controller = &m_controller;
    LearningCompletionData::Arguments a;
    a.totalWords = f.total;
    a.correctCount = f.correct;
    a.wrongCount = f.wrong;
    a.accuracy = f.accuracy;
    a.duration = f.duration;
    a.isReview = review;
    a.onMainAction = [self] {
        if (self)
            self->_leave();
    };
    // Exactly one of the two restart actions is set, matching the mode of the run; the other stays
    // unset.
    if (!review) {
        a.onLearnAgain = [controller] {
            // A button callback cannot await, so the coroutine is started detached, with a name
            // that tells where it came from.
            if (controller)
                fw::fireAndForget(controller->restartLearningPractice(), QStringLiteral("ProgressiveLearningPage"));
        };
    } else {
        a.onReviewAgain = [controller] {
            if (controller)
                fw::fireAndForget(controller->restartReview(), QStringLiteral("ProgressiveLearningPage"));
        };
    }
    a.onAdjustTarget = [] {
        fw::fireAndForget(
            fw::Navigator::instance().toNamed(Routes::studySettings), QStringLiteral("ProgressiveLearningPage"));
    };
    // The arguments are moved from here on, so `a` must not be read again.
    const LearningCompletionData data = LearningCompletionData::create(std::move(a));
    // Sharing needs the finished data, which does not exist until create returns. The callback is
    // therefore added in a second step and captures the first copy, so the data does not have to
    // contain itself.
    const LearningCompletionData shown = data.copyWith([data] {
        fw::fireAndForget(LearningShareService::shareAchievement(data), QStringLiteral("ProgressiveLearningPage"));
    });
    return new LearningCompletionWidget(shown);
}

// Wraps the stage's screen in an area that reports horizontal drags. Whether drags are allowed is
// fixed at construction, which is enough because a stage change also changes the body key and
// brings a new area.
QWidget *ProgressiveLearningPage::_buildLearningStage()
{
    const LearningStage stage = m_controller.currentStage();
    QWidget *content = stage == LearningStage::reviewWrong || stage == LearningStage::reviewSpellingWrong
        ? _buildReviewStage()
        : _buildStageContent(stage);
    QPointer<ProgressiveLearningPage> self = this;
    return new StageSwipeArea(content, swipeEnabled(stage), [self](double velocity) {
        if (self)
            self->_onSwipe(velocity);
    });
}

QWidget *ProgressiveLearningPage::_buildStageContent(LearningStage stage)
{
    ProgressiveLearningController &c = m_controller;
    switch (stage) {
    case LearningStage::wordDetail:
        return new WordDetailStage(c);
    case LearningStage::listening:
        return new ListeningStage(c);
    case LearningStage::multipleChoice:
        return new MultipleChoiceStage(c);
    case LearningStage::reviewWrong:
    case LearningStage::reviewSpellingWrong:
        return _buildReviewStage();
    case LearningStage::spelling:
        return new SpellingStage(c);
    case LearningStage::sentenceFill:
        return new SentenceReconstructionStage(c);
    case LearningStage::matching:
        return new MatchingStage(c);
    case LearningStage::completed:
        // Reached when the stage already reads completed while the controller's isCompleted flag
        // is not set yet. The same view then appears inside the swipe area.
        return _buildCompletedView();
    }
    return _buildEmptyView();
}

QWidget *ProgressiveLearningPage::_buildReviewStage()
{
    auto *screen = new ReviewWrongStage(m_controller);
    screen->setObjectName(
        QStringLiteral("review_%1_%2").arg(m_controller.currentWordIndex()).arg(int(m_controller.currentStage())));
    // Runs for each new review screen, including the first one after another stage, where no
    // outgoing picture fades beneath it.
    progressiveSwitchIn(screen);
    return screen;
}

// The sign of the velocity gives the direction: positive goes to the next word, negative to the
// previous one, and exactly zero does nothing.
void ProgressiveLearningPage::_onSwipe(double velocity)
{
    if (velocity > 0)
        fw::fireAndForget(m_controller.goToNextWord(), QStringLiteral("ProgressiveLearningPage.swipe"));
    else if (velocity < 0)
        fw::fireAndForget(m_controller.goToPreviousWord(), QStringLiteral("ProgressiveLearningPage.swipe"));
}

void ProgressiveLearningPage::_onSlash()
{
    // The tile stays in the bar in every body kind, so a click can arrive while loading, on an
    // empty state or after the end. Completion needs its own test because the groups are still
    // filled then.
    if (m_controller.groups.isEmpty() || m_controller.isCompleted())
        return;
    fw::fireAndForget(m_controller.slashCurrentWord(), QStringLiteral("ProgressiveLearningPage.slash"));
}

void ProgressiveLearningPage::_onFeedback()
{
    if (m_controller.groups.isEmpty() || m_controller.isCompleted())
        return;
    // The word is looked up at the click, so the report concerns the one current at that moment.
    // Without a current word no sheet opens.
    const ProgressiveWordPtr word = m_controller.currentWord();
    if (!word)
        return;
    const LearningWordData &d = *word->wordData;
    WordFeedbackBottomSheet::AdditionalInfo info;
    info.append({ QStringLiteral("学习模式"),
        m_controller.isReviewMode() ? QStringLiteral("复习模式") : QStringLiteral("新学模式") });
    info.append({ QStringLiteral("学习阶段"), stageTitle(m_controller.currentStage()) });
    // A missing and an empty part of speech are treated alike, and both are reported as 未知.
    info.append({ QStringLiteral("词性"),
        d.partOfSpeech() && !d.partOfSpeech()->isEmpty() ? *d.partOfSpeech() : QStringLiteral("未知") });
    WordFeedbackBottomSheet::show(d.word(), QVariant(d.wordId()), d.translation(), d.pronunciation(), info);
}

void ProgressiveLearningPage::handleBackRequest()
{
    if (m_controller.isCompleted()) {
        _leave();
        return;
    }
    // While the question is open, further back requests are dropped, so pressing the key
    // repeatedly does not stack dialogs. Loading and empty screens ask as well, because only
    // completion skips the question.
    if (m_asking)
        return;
    fw::fireAndForget(_guardBack(this), QStringLiteral("ProgressiveLearningPage.back"));
}

// Static and given a guarded pointer, because the page can be destroyed while the dialog is open.
// The coroutine keeps its own copy of the pointer and tests it before touching the page again.
QCoro::Task<> ProgressiveLearningPage::_guardBack(QPointer<ProgressiveLearningPage> page)
{
    // The coroutine runs at once up to its first suspension, so the flag is already up when
    // handleBackRequest returns.
    page->m_asking = true;
    QCoro::Task<std::optional<bool>> asking = page->_showExitConfirmDialog();
    const std::optional<bool> answer = co_await std::move(asking);
    if (!page)
        co_return;
    // Lowered whatever the answer, so a learner who stays can be asked again next time.
    page->m_asking = false;
    // A dismissed dialog gives no value and counts as staying.
    if (answer.value_or(false))
        page->_leave();
}

QCoro::Task<std::optional<bool>> ProgressiveLearningPage::_showExitConfirmDialog()
{
    fw::AppWindow *window = fw::AppWindow::current();
    // Without a window there is nothing to show the dialog on, and the missing answer keeps the
    // learner on the page.
    if (!window)
        co_return std::nullopt;
    auto *dialog = new ProgressiveExitDialog(DesignTokens::isDark());
    QPointer<fw::ModalLayer> layer = window->modalLayer();
    QPointer<ProgressiveExitDialog> guard = dialog;
    // Both buttons end the dialog through the layer, which hands the given value to the awaiting
    // code below. The connections belong to the dialog and vanish with it.
    connect(dialog, &DialogCard::cancelled, dialog, [layer, guard] {
        if (layer && guard)
            layer->close(guard, false);
    });
    connect(dialog, &DialogCard::confirmed, dialog, [layer, guard] {
        if (layer && guard)
            layer->close(guard, true);
    });
    QCoro::Task<std::optional<QVariant>> shown = layer->present(dialog);
    // The page may be gone when this resumes, so nothing after it uses a member.
    const std::optional<QVariant> value = co_await std::move(shown);
    // No result and an invalid result both mean that neither button gave an answer, which is kept
    // apart from an explicit false.
    if (!value || !value->isValid())
        co_return std::nullopt;
    co_return value->toBool();
}

void ProgressiveLearningPage::_leave()
{
    // A second tap or key while the page is already going pops nothing more.
    if (m_leaving)
        return;
    // Raised before back() is called, so a request that arrives during the navigation is already
    // stopped by the test above.
    m_leaving = true;
    fw::Navigator::instance().back();
}
