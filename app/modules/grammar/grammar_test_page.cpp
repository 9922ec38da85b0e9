/*
 * Draws one topic's test as a view over the controller's state. build() picks the body from the
 * controller's test mode and the page's own m_finishedHere flag, and a change in one of five bound
 * controller values schedules a rebuild. A tapped option goes to submitAnswer; once feedback is
 * on, the next button appears and calls nextQuestion. On the last question that button sets
 * m_finishedHere first, so the result view and not the start view follows when test mode goes off.
 * Constructor and destructor each defer a check that drops a stale or abandoned run.
 */
#include "modules/grammar/grammar_test_page.h"

#include "design/design_tokens.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "modules/grammar/grammar_controller.h"
#include "modules/grammar/grammar_palette.h"
#include "utils/dialog_utils.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/glyph_icon.h"
#include "widgets/progress_spinner.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

namespace GK = PhoneticsKit;
namespace GP = GrammarPalette;

// Positions count from 0 and 65 is the code of 'A', so position 0 gives "A" and position 3 gives
// "D".
QString testLetter(int position)
{
    return QString(QChar(65 + position));
}

/// The deferred checks look the controller up again: by the time they run it may be gone.
GrammarController *testController()
{
    return fw::Container::instance().tryFind<GrammarController>();
}

} // namespace

GrammarTestPage::GrammarTestPage(QString topicId, QWidget *parent) : GrammarView(parent), m_topicId(std::move(topicId))
{
    setObjectName(QStringLiteral("GrammarTestPage"));
    if (m_controller) {
        GrammarController *c = m_controller;
        // build() also reads isLastAnswerCorrect and userAnswers, which are not in this list: a
        // change to those alone schedules nothing here, and they reach the screen with a rebuild
        // caused by one of these five.
        fw::bindView(this,
            { c->isTestMode.notifier(), c->testQuestions.notifier(), c->currentQuestionIndex.notifier(),
                c->showAnswerFeedback.notifier(), c->selectedAnswerIndex.notifier() },
            [this] { scheduleRebuild(); });
        watchController();
    }
    // The entry check runs after the first frame: a run of another topic is dropped.
    const QString id = m_topicId;
    // With the page as context object the timer is dropped if the page dies first. The catch keeps
    // an exception from unwinding through Qt's event loop, which does not support that.
    QTimer::singleShot(0, this, [id] {
        try {
            GrammarController *c = testController();
            if (c && c->isTestMode.value() && c->currentTestTopicId.value() != id)
                c->resetTest();
        } catch (...) {
        }
    });
    // The first build has to be asked for here: during the base constructor a virtual call would
    // not yet reach this class's build().
    rebuild();
}

GrammarTestPage::~GrammarTestPage()
{
    // The controller is looked up again because it may have left the container before the page
    // dies. A run of another topic, or a controller out of test mode, is left alone.
    GrammarController *c = testController();
    if (!c || !c->isTestMode.value() || c->currentTestTopicId.value() != m_topicId)
        return;
    // An abandoned run of this page's topic is reset at the end of the frame, if it still is one.
    const QString id = m_topicId;
    // The application object is the context because a timer bound to this page would be cancelled
    // with it. The conditions are tested again inside, since the run may have changed before the
    // timer fires: a run of a different topic started meanwhile is kept.
    QTimer::singleShot(0, qApp, [id] {
        try {
            GrammarController *now = testController();
            if (now && now->isTestMode.value() && now->currentTestTopicId.value() == id)
                now->resetTest();
        } catch (...) {
        }
    });
}

// The label has five steps but colour and icon only three, so neighbouring labels can share a
// look: 0.92 and 0.85 are both green, 0.75 and 0.65 both orange, 0.5 is red. Limits are inclusive,
// so exactly 0.8 is already green.
GrammarTestPage::Band GrammarTestPage::bandFor(double score)
{
    QString label = QStringLiteral("需要加强");
    if (score >= 0.9)
        label = QStringLiteral("优秀！");
    else if (score >= 0.8)
        label = QStringLiteral("很好！");
    else if (score >= 0.7)
        label = QStringLiteral("良好");
    else if (score >= 0.6)
        label = QStringLiteral("及格");
    if (score >= 0.8)
        return { label, GP::green(), Icons::emoji_events };
    if (score >= 0.6)
        return { label, GP::orange(), Icons::thumb_up };
    return { label, GP::red(), Icons::sentiment_dissatisfied };
}

QWidget *GrammarTestPage::build()
{
    GrammarController *c = m_controller;
    QList<QWidget *> actions;
    if (c && c->isTestMode.value()) {
        auto *exit = new QPushButton(QStringLiteral("退出测试"));
        exit->setObjectName(QStringLiteral("grammarExitTest"));
        exit->setFlat(true);
        exit->setCursor(Qt::PointingHandCursor);
        exit->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 12px; font-weight: 600; }")
                .arg(GK::css(DesignTokens::primary())));
        connect(exit, &QPushButton::clicked, this, [this] { _showExitDialog(); });
        actions << exit;
    }
    auto *host = new QWidget;
    auto *v = new QVBoxLayout(host);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(AppBarFactory::standard(QStringLiteral("语法测试"), actions));
    // The order of the tests matters: a running test hides an earlier result, and m_finishedHere
    // counts only once test mode is off. Without a controller the start view is the one body that
    // does not dereference it.
    QWidget *body = nullptr;
    if (!c)
        body = _buildTestStart();
    else if (c->isTestMode.value())
        body = _buildTestContent();
    else if (m_finishedHere)
        body = _buildTestResult();
    else
        body = _buildTestStart();
    v->addWidget(body, 1);
    return new AppBackground(host);
}

// The stretches of 1, 100 and 1 give the content nearly the full width until its maximum stops it;
// the rest is then split evenly. On a desktop page 1032 wide, the margins leave 1000, the content
// takes 600 and each side gets about 200. When isWide() is false no maximum is set.
QWidget *GrammarTestPage::narrowColumn(QWidget *content)
{
    auto *outer = new QWidget;
    auto *h = new QHBoxLayout(outer);
    h->setContentsMargins(16, 24, 16, 24);
    if (isWide())
        content->setMaximumWidth(screenClass() == ScreenClass::desktop ? 600 : 500);
    h->addStretch(1);
    h->addWidget(content, 100);
    h->addStretch(1);
    return makeTransparentScrollArea(outer);
}

QWidget *GrammarTestPage::_buildTestStart()
{
    const bool dark = DesignTokens::isDark();
    auto *col = new QWidget;
    col->setObjectName(QStringLiteral("grammarTestStart"));
    auto *v = new QVBoxLayout(col);
    v->setSpacing(18);
    v->addStretch(1);
    v->addWidget(new GlyphIcon(Icons::quiz, 80, DesignTokens::primary()), 0, Qt::AlignHCenter);
    QLabel *title
        = GrammarKit::label(QStringLiteral("准备开始语法测试"), 24, QFont::Bold, DesignTokens::mainText(dark));
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);
    QLabel *text = GrammarKit::label(QStringLiteral("测试将包含多道选择题，帮助您检验语法知识的掌握程度。"), 15,
        QFont::Normal, DesignTokens::secondaryText(dark));
    text->setAlignment(Qt::AlignCenter);
    v->addWidget(text);
    v->addSpacing(12);
    // The click may come after the controller is gone; the QPointer then reads as null and the
    // click does nothing.
    QPointer<GrammarController> c = m_controller;
    const QString id = m_topicId;
    v->addWidget(GrammarKit::button(
        Icons::play_arrow, QStringLiteral("开始测试"), DesignTokens::primary(), false, 16,
        [this, c, id] {
            if (!c)
                return;
            // Cleared before the new run starts: if it stayed set, a run that is reset midway
            // would fall through to the result view instead of back to this one.
            m_finishedHere = false;
            c->startTest(id);
        },
        QStringLiteral("grammarBeginTest")));
    v->addStretch(2);
    return narrowColumn(col);
}

QWidget *GrammarTestPage::_buildTestContent()
{
    // Test mode can be on while the question list is still empty. The spinner stands in until
    // testQuestions changes and the bound rebuild comes; the question views index the list and
    // need at least one entry.
    if (m_controller->testQuestions.value().isEmpty()) {
        auto *box = new QWidget;
        auto *v = new QVBoxLayout(box);
        v->addWidget(new ProgressSpinner(32, 3, DesignTokens::primary()), 0, Qt::AlignCenter);
        return box;
    }
    return _buildQuestionContent();
}

QWidget *GrammarTestPage::_buildQuestionContent()
{
    GrammarController *c = m_controller;
    const int n = int(c->testQuestions.size());
    // n is at least 1 here because _buildTestContent catches the empty list; std::clamp is
    // undefined when its upper bound is below its lower one. With 5 questions an index of 5 is
    // held at 4, so the last question is drawn.
    const int at = std::clamp(c->currentQuestionIndex.value(), 0, n - 1);
    auto *col = new QWidget;
    col->setObjectName(QStringLiteral("grammarTestRunning"));
    auto *v = new QVBoxLayout(col);
    const int margin = int(spacing(32, 24, 16));
    v->setContentsMargins(margin, margin, margin, margin);
    v->setSpacing(16);
    v->addWidget(_buildProgressIndicator(at + 1, n));
    v->addWidget(_buildQuestionCard(c->testQuestions.value()[at].question()));
    v->addWidget(_buildOptionsList());
    // Feedback and the next button come together, so the page offers no way to move on before an
    // answer.
    if (c->showAnswerFeedback.value()) {
        v->addWidget(_buildAnswerFeedback());
        v->addWidget(_buildNextButton());
    }
    v->addStretch(1);
    if (isWide())
        col->setMaximumWidth(860);
    auto *outer = new QWidget;
    auto *h = new QHBoxLayout(outer);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    h->addWidget(col, 100);
    h->addStretch(1);
    return makeTransparentScrollArea(outer);
}

QWidget *GrammarTestPage::_buildProgressIndicator(int k, int n)
{
    const bool dark = DesignTokens::isDark();
    auto *box = new GK::Box(DesignTokens::cardColor(dark), 14, DesignTokens::cardBorder(dark));
    box->setObjectName(QStringLiteral("grammarTestProgress"));
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(16, 12, 16, 14);
    v->setSpacing(10);
    auto *h = new QHBoxLayout;
    QLabel *count = GrammarKit::label(
        QStringLiteral("问题 %1 / %2").arg(k).arg(n), 15, QFont::DemiBold, DesignTokens::primary(), false);
    count->setObjectName(QStringLiteral("grammarQuestionCount"));
    h->addWidget(count);
    h->addStretch(1);
    // k counts from 1 and the cast cuts the fraction off: question 1 of 3 shows 33%, question 2
    // shows 66%, and the last one 100% while it is still being answered. The bar below gets the
    // uncut fraction.
    h->addWidget(GrammarKit::label(QString::number(static_cast<qint64>(double(k) / n * 100)) + QStringLiteral("%"), 15,
        QFont::Medium, DesignTokens::secondaryText(dark), false));
    v->addLayout(h);
    v->addWidget(GrammarKit::bar(double(k) / n, 6, DesignTokens::primary(), GK::tint(GP::grey(), 0.2)));
    return box;
}

QWidget *GrammarTestPage::_buildQuestionCard(const QString &question)
{
    const bool dark = DesignTokens::isDark();
    auto *card = new GK::Box(DesignTokens::cardColor(dark), 16, DesignTokens::cardBorder(dark));
    card->setObjectName(QStringLiteral("grammarQuestionCard"));
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(20, 16, 20, 18);
    v->setSpacing(10);
    v->addWidget(GrammarKit::label(QStringLiteral("题目"), 14, QFont::DemiBold, DesignTokens::primary(), false));
    QLabel *text = GrammarKit::label(question, 18, QFont::Bold, DesignTokens::mainText(dark));
    text->setObjectName(QStringLiteral("grammarQuestionText"));
    v->addWidget(text);
    return card;
}

// The loop index is the answer index: it becomes the letter, goes to submitAnswer and is compared
// with correctIndex, so the options must stay in their stored order.
QWidget *GrammarTestPage::_buildOptionsList()
{
    const GrammarQuestion &q = m_controller->testQuestions.value()[std::clamp(
        m_controller->currentQuestionIndex.value(), 0, int(m_controller->testQuestions.size()) - 1)];
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    for (int i = 0; i < q.options().size(); ++i)
        v->addWidget(_buildOptionItem(i, q.options()[i]));
    return box;
}

QWidget *GrammarTestPage::_buildOptionItem(int position, const QString &text)
{
    const bool dark = DesignTokens::isDark();
    GrammarController *c = m_controller;
    const GrammarQuestion &q
        = c->testQuestions.value()[std::clamp(c->currentQuestionIndex.value(), 0, int(c->testQuestions.size()) - 1)];
    // Both flags below need feedback, so before an answer each row is neutral and the right one is
    // not given away. With correct index 2 and a choice of 0, row 0 becomes "chosenWrong", row 2
    // becomes "right", and the other rows stay "neutral" but dimmed. A choice of 2 makes row 2
    // "chosenRight" and no row red.
    const bool feedback = c->showAnswerFeedback.value();
    const bool chosen = feedback && c->selectedAnswerIndex.value() == position;
    const bool right = feedback && q.correctIndex() == position;
    QColor fill = DesignTokens::cardColor(dark);
    QColor border = GK::tint(GP::grey(), 0.35);
    qreal borderWidth = 1;
    QColor accent = DesignTokens::primary();
    QColor textColour = DesignTokens::mainText(dark);
    int weight = QFont::Normal;
    std::optional<IconName> endIcon;
    QString state = QStringLiteral("neutral");
    if (chosen && right) {
        fill = GK::tint(GP::green(), 0.12);
        border = GP::green();
        borderWidth = 2;
        accent = textColour = GP::green();
        weight = QFont::DemiBold;
        endIcon = Icons::check_circle;
        state = QStringLiteral("chosenRight");
    } else if (chosen) {
        fill = GK::tint(GP::red(), 0.12);
        border = GP::red();
        borderWidth = 2;
        accent = textColour = GP::red();
        weight = QFont::DemiBold;
        endIcon = Icons::cancel;
        state = QStringLiteral("chosenWrong");
    } else if (right) {
        fill = GK::tint(GP::green(), 0.05);
        border = GP::green();
        borderWidth = 2;
        accent = textColour = GP::green();
        weight = QFont::DemiBold;
        endIcon = Icons::check_circle_outline;
        state = QStringLiteral("right");
    } else if (feedback) {
        textColour = DesignTokens::secondaryText(dark);
    }
    auto *row = new GK::Box(fill, 14, border, borderWidth);
    row->setObjectName(QStringLiteral("grammarOption"));
    row->setAccessibleName(testLetter(position));
    row->setProperty("state", state);
    // Only an unanswered question takes taps. The handler tests the feedback value again because
    // this row can still receive a tap between the first answer and the rebuild that replaces it;
    // that second tap must not submit another answer.
    if (!feedback) {
        row->setCursor(Qt::PointingHandCursor);
        QPointer<GrammarController> pc = c;
        row->setOnTap([pc, position] {
            if (pc && !pc->showAnswerFeedback.value())
                pc->submitAnswer(position);
        });
    }
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(14, 12, 14, 12);
    h->setSpacing(12);
    auto *badge = new GK::Box(GK::tint(accent, 0.14), 14);
    badge->setFixedSize(28, 28);
    auto *bl = new QVBoxLayout(badge);
    bl->setContentsMargins(0, 0, 0, 0);
    QLabel *letter = GrammarKit::label(testLetter(position), 14, QFont::Bold, accent, false);
    letter->setAlignment(Qt::AlignCenter);
    bl->addWidget(letter);
    h->addWidget(badge);
    h->addWidget(GrammarKit::label(text, 16, weight, textColour), 1);
    if (endIcon)
        h->addWidget(new GlyphIcon(*endIcon, 22, accent));
    return row;
}

QWidget *GrammarTestPage::_buildAnswerFeedback()
{
    const bool dark = DesignTokens::isDark();
    GrammarController *c = m_controller;
    const GrammarQuestion &q
        = c->testQuestions.value()[std::clamp(c->currentQuestionIndex.value(), 0, int(c->testQuestions.size()) - 1)];
    const bool ok = c->isLastAnswerCorrect.value();
    const QColor colour = ok ? GP::green() : GP::red();
    auto *box = new GK::Box(GK::tint(colour, 0.08), 14, colour, 2);
    box->setObjectName(QStringLiteral("grammarFeedback"));
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->addWidget(new GlyphIcon(ok ? Icons::check_circle : Icons::cancel, 22, colour));
    QLabel *verdict = GrammarKit::label(
        ok ? QStringLiteral("回答正确！") : QStringLiteral("回答错误"), 16, QFont::Bold, colour, false);
    verdict->setObjectName(QStringLiteral("grammarVerdict"));
    head->addWidget(verdict);
    head->addStretch(1);
    v->addLayout(head);
    if (!ok) {
        const int right = q.correctIndex();
        // The range check turns an index outside the options into an empty option text instead of
        // a read past the list.
        const QString option = right >= 0 && right < q.options().size() ? q.options()[right] : QString();
        QLabel *answer
            = GrammarKit::label(QStringLiteral("正确答案：") + testLetter(right) + QStringLiteral(". ") + option, 15,
                QFont::DemiBold, GP::green());
        answer->setObjectName(QStringLiteral("grammarRightAnswer"));
        v->addWidget(answer);
    }
    // An empty explanation drops its heading too, so no heading stands alone.
    if (!q.explanation().isEmpty()) {
        QLabel *heading
            = GrammarKit::label(QStringLiteral("解释："), 14, QFont::Bold, DesignTokens::mainText(dark), false);
        heading->setObjectName(QStringLiteral("grammarExplanationHeading"));
        v->addWidget(heading);
        v->addWidget(GrammarKit::label(q.explanation(), 14, QFont::Normal, DesignTokens::mainText(dark)));
    }
    return box;
}

QWidget *GrammarTestPage::_buildNextButton()
{
    GrammarController *c = m_controller;
    // Fixed when the button is built, so its text, icon and action agree: with 5 questions, index
    // 4 gives the result button and index 3 still gives the next one.
    const bool last = c->currentQuestionIndex.value() >= int(c->testQuestions.size()) - 1;
    QPointer<GrammarController> pc = c;
    return GrammarKit::button(
        last ? Icons::assessment : Icons::arrow_forward, last ? QStringLiteral("查看结果") : QStringLiteral("下一题"),
        DesignTokens::primary(), false, 16,
        [this, pc, last] {
            if (!pc)
                return;
            // Set before nextQuestion, so that a rebuild triggered by that call already finds it.
            // Were it missing, build() would show the start view as soon as test mode is off.
            if (last)
                m_finishedHere = true;
            pc->nextQuestion();
        },
        QStringLiteral("grammarNext"));
}

QWidget *GrammarTestPage::_buildTestResult()
{
    const bool dark = DesignTokens::isDark();
    GrammarController *c = m_controller;
    const QList<qint64> &answers = c->userAnswers.value();
    const QList<GrammarQuestion> &questions = c->testQuestions.value();
    // Answers and questions are paired by position, and the loop stops at the shorter list. With 2
    // right out of 3 answers the score is 0.667, which shows as 66% in the orange band; with no
    // answers it is 0.0, which avoids a division by zero.
    int right = 0;
    for (int i = 0; i < answers.size() && i < questions.size(); ++i)
        right += answers[i] == questions[i].correctIndex() ? 1 : 0;
    const double score = answers.isEmpty() ? 0.0 : double(right) / double(answers.size());
    const Band band = bandFor(score);
    auto *col = new QWidget;
    col->setObjectName(QStringLiteral("grammarTestResult"));
    auto *v = new QVBoxLayout(col);
    v->setSpacing(16);
    v->addStretch(1);
    auto *badge = new GK::Box(GK::tint(band.colour, 0.12), 60, band.colour, 3);
    badge->setFixedSize(120, 120);
    auto *bl = new QVBoxLayout(badge);
    bl->addWidget(new GlyphIcon(band.icon, 60, band.colour), 0, Qt::AlignCenter);
    v->addWidget(badge, 0, Qt::AlignHCenter);
    QLabel *percent = GrammarKit::label(
        QString::number(static_cast<qint64>(score * 100)) + QStringLiteral("%"), 48, QFont::Bold, band.colour, false);
    percent->setObjectName(QStringLiteral("grammarResultPercent"));
    percent->setAlignment(Qt::AlignCenter);
    percent->setProperty("band", band.colour.name());
    v->addWidget(percent);
    QLabel *label = GrammarKit::label(band.label, 22, QFont::Bold, DesignTokens::mainText(dark), false);
    label->setObjectName(QStringLiteral("grammarResultLabel"));
    label->setAlignment(Qt::AlignCenter);
    v->addWidget(label);
    QLabel *line = GrammarKit::label(QStringLiteral("答对 %1 题，共 %2 题").arg(right).arg(questions.size()), 15,
        QFont::Normal, DesignTokens::secondaryText(dark), false);
    line->setObjectName(QStringLiteral("grammarResultLine"));
    line->setAlignment(Qt::AlignCenter);
    v->addWidget(line);
    v->addSpacing(12);
    QPointer<GrammarController> pc = c;
    const QString id = m_topicId;
    v->addWidget(GrammarKit::button(
        Icons::refresh, QStringLiteral("重新测试"), DesignTokens::primary(), false, 16,
        [this, pc, id] {
            if (!pc)
                return;
            m_finishedHere = false;
            pc->startTest(id);
        },
        QStringLiteral("grammarRetest")));
    v->addWidget(GrammarKit::button(
        Icons::arrow_back, QStringLiteral("返回详情"), DesignTokens::primary(), true, 16,
        [] { fw::Navigator::instance().back(); }, QStringLiteral("grammarBackToDetail")));
    v->addStretch(2);
    return narrowColumn(col);
}

void GrammarTestPage::_showExitDialog()
{
    // The confirm callback captures nothing of the page and looks the controller up when it runs,
    // so it does not depend on the page still being there. The reset comes before the navigation,
    // so the run is dropped before leaving the page can destroy it.
    auto shown = DialogUtils::showConfirmDialog(
        QStringLiteral("确定"), QStringLiteral("确定要退出当前测试吗？测试进度将不会保存。"),
        [] {
            if (GrammarController *c = testController())
                c->resetTest();
            fw::Navigator::instance().back();
        },
        QStringLiteral("退出测试"), QStringLiteral("取消"));
    // Nothing waits for the dialog here, as the confirm callback does the work.
    fw::fireAndForget(std::move(shown), QStringLiteral("GrammarTestPage exit dialog"));
}
