/*
 * Drives the progressive learning page as a user would, by clicks and keys in a shown window.
 * openPage() has to come first: it registers the routes, pushes a start page and the learning page
 * over it, and sets `controller` once the run has loaded. From then on widgets are found by object
 * name among the visible ones, while the right answers are read from the controller's current
 * question. answerByClicks() clicks one answer and steps the clock over the pause that follows it,
 * and reachStage() repeats that until the wanted stage is there.
 */
#pragma once

#include "modules/progressive_learning/progressive/progressive_session_fixture.h"

#include "config/routes.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "modules/progressive_learning/progressive_learning_page.h"
#include "modules/progressive_learning/stages/sentence_reconstruction_stage.h"
#include "modules/progressive_learning/stages/spelling_stage.h"
#include "widgets/unified_app_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>

/// The progressive page on its route in a shown window, over the session fixture's fake server,
/// speech and manual clock; finders and clicks by object name that skip views being replaced.
class ProgressivePageTest : public ProgressiveSessionTest {
protected:
    void SetUp() override
    {
        ProgressiveSessionTest::SetUp();
        startTheme();
    }
    void endRun() override
    {
        // The page goes before its controller, as when its route is left.
        replaceAll(QStringLiteral("/blank"));
        settle();
        ProgressiveSessionTest::endRun();
    }

    // A failed ASSERT in here ends openPage() but not the test that called it.
    void openPage(QSize size = QSize(1280, 720), bool review = false)
    {
        fw::RoutePage route;
        route.name = Routes::progressiveLearning;
        // Runs when the route is entered and puts the controller where find() below gets it.
        // `review` is captured by value because the binding is stored in the route and must not
        // refer to a parameter of openPage().
        route.bindings = { [this, review](const fw::RouteContext &) {
            ProgressiveLearningController::Dependencies deps;
            deps.speech = speech;
            deps.autoPlay = [] { return true; };
            deps.random = std::make_shared<EffectRandom>(1234);
            deps.confirmSlash = [this](QString word) { return answerSlash(this, word); };
            fw::Container::instance().put<ProgressiveLearningController>(
                std::make_unique<ProgressiveLearningController>(review, kBook, deps));
        } };
        route.page = [](const fw::RouteContext &) -> QWidget * { return new ProgressiveLearningPage; };
        showWindow({ stubRoute(QStringLiteral("/start"), QStringLiteral("StartPage")), route,
                       stubRoute(Routes::studySettings, QStringLiteral("StudySettingsStub")) },
            size);
        push(QStringLiteral("/start"));
        // Taken between the two pushes, so it holds the start page but not the learning page.
        // Comparing the stack with it after leaving shows that exactly one page went.
        stackBelow = nav().stackNames();
        push(Routes::progressiveLearningWithId(kBook));
        ASSERT_TRUE(testsupport::waitUntil([] { return currentPage<ProgressiveLearningPage>() != nullptr; }));
        // Looked up after the page shows, when the binding has run. The pointer is good as long as
        // the container keeps this controller.
        controller = &find<ProgressiveLearningController>();
        ASSERT_TRUE(testsupport::waitUntil([this] { return !controller->isLoading.value(); }));
        settle();
        settle();
    }

    /// The routes under the progressive page: what leaving it must come back to.
    QStringList stackBelow;

    ProgressiveLearningPage *page() const { return currentPage<ProgressiveLearningPage>(); }
    // An empty string stands for no page or no bar, so callers can compare without checking first.
    QString appBarTitle() const { return page() && page()->appBar() ? page()->appBar()->title() : QString(); }

    // Returns the first match that is visible and not being dragged, or null. A widget without the
    // "dragging" property passes, since an unset property reads as false.
    template <typename T = QWidget> T *shown(const QString &name) const
    {
        for (T *w : window->findChildren<T *>(name)) {
            if (w->isVisible() && !w->property("dragging").toBool())
                return w;
        }
        return nullptr;
    }
    // Unlike shown() this keeps dragged widgets and returns each visible match, so duplicates can
    // be counted.
    template <typename T = QWidget> QList<T *> allShown(const QString &name) const
    {
        QList<T *> out;
        for (T *w : window->findChildren<T *>(name)) {
            if (w->isVisible())
                out << w;
        }
        return out;
    }
    // False means that no such widget was visible; true means that the click was sent, not that
    // the widget acted on it. It records no failure itself, so a caller can try a second name.
    bool click(const QString &name)
    {
        settle();
        QWidget *w = shown(name);
        if (!w)
            return false;
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settle();
        return true;
    }
    /// A double click as the window system sends it: a click, then the second press as a double
    /// click and its release, both to whatever lies under the pointer after the first click.
    void doubleClick(QWidget *widget)
    {
        // Taken before the first click, which may move, hide or delete the widget.
        const QPoint global = widget->mapToGlobal(widget->rect().center());
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        testsupport::spinEvents(0);
        QWidget *second = window->childAt(window->mapFromGlobal(global));
        if (second) {
            const QPointF local = second->mapFromGlobal(QPointF(global));
            QMouseEvent press(
                QEvent::MouseButtonDblClick, local, QPointF(global), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(second, &press);
        }
        // Looked up again because the double-click press may itself have replaced what lies under
        // the pointer.
        second = window->childAt(window->mapFromGlobal(global));
        if (second) {
            const QPointF local = second->mapFromGlobal(QPointF(global));
            // The held buttons are none here, unlike in the press: after the release nothing is
            // down.
            QMouseEvent release(
                QEvent::MouseButtonRelease, local, QPointF(global), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(second, &release);
        }
        settle();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // Sent to the window itself, not to a focused field; keys meant for a field go to that
        // field directly.
        QTest::keyClick(window.get(), k, m);
        settle();
    }

    /// Answers the current stage by clicks, rightly (or the four-choice and spelling questions
    /// wrongly, going on from the wrong-answer sheet); returns the stage it answered.
    LearningStage answerByClicks(bool wrongly = false)
    {
        ProgressiveLearningController &c = *controller;
        // Read before answering, since the answer may move the run on; this is the value returned.
        const LearningStage stage = c.currentStage.value();
        switch (stage) {
        case LearningStage::wordDetail:
            // The compact button is tried when the side one is not shown. A click that went
            // through stops the expression, so one word is rated.
            EXPECT_TRUE(click(QStringLiteral("sideUnknown")) || click(QStringLiteral("compactUnknown")));
            break;
        case LearningStage::listening: {
            // The question may not be there yet when the stage begins, and it is dereferenced
            // below.
            EXPECT_TRUE(testsupport::waitUntil([&] { return bool(c.listeningQuestion.value()); }));
            settle();
            EXPECT_TRUE(click(QStringLiteral("option_%1").arg(c.listeningQuestion.value()->correctIndex)));
            // The run goes on after this pause on the manual clock, so without the step it would
            // stay on the answered question.
            step(ProgressiveLearningController::answerPauseMs);
            break;
        }
        case LearningStage::multipleChoice: {
            EXPECT_TRUE(testsupport::waitUntil([&] { return bool(c.multipleChoiceQuestion.value()); }));
            settle();
            const MultipleChoiceQuestionPtr q = c.multipleChoiceQuestion.value();
            // The option after the right one, wrapping round: with four options and correctIndex 3
            // this is (3 + 1) % 4 = 0. It is wrong as long as there are two options or more.
            const int pick = wrongly ? (q->correctIndex + 1) % int(q->options.size()) : q->correctIndex;
            EXPECT_TRUE(click(QStringLiteral("option_%1").arg(pick)));
            step(ProgressiveLearningController::answerPauseMs);
            break;
        }
        case LearningStage::reviewWrong:
        case LearningStage::reviewSpellingWrong:
            EXPECT_TRUE(click(QStringLiteral("continueReview")));
            break;
        case LearningStage::spelling: {
            auto *screen = shown<SpellingStage>(QStringLiteral("SpellingStage"));
            EXPECT_TRUE(screen);
            if (!screen)
                break;
            const QString word = c.currentWord()->text();
            if (wrongly) {
                // The tiles in letter order (reversed if that spells the word), then "下一个".
                QList<int> order;
                for (int i = 0; i < screen->letterOptions().size(); ++i)
                    order << i;
                // Sorting "дом" gives "дмо", which is wrong already. "кот" is in letter order by
                // itself, so it is reversed to "ток". The word needs two different letters, or no
                // order would be wrong.
                std::sort(order.begin(), order.end(),
                    [&](int a, int b) { return screen->letterOptions().at(a) < screen->letterOptions().at(b); });
                QString spelled;
                for (int i : order)
                    spelled += screen->letterOptions().at(i);
                if (spelled == word)
                    std::reverse(order.begin(), order.end());
                for (int i : order)
                    EXPECT_TRUE(click(QStringLiteral("tile_%1").arg(i)));
                EXPECT_TRUE(click(QStringLiteral("spellingSubmit")));
                EXPECT_TRUE(click(QStringLiteral("nextSpelling")));
                break;
            }
            // Tiles already taken, by index. "молоко" needs three different tiles for its three
            // "о"; without the set the first one would be clicked each time.
            QSet<int> used;
            for (const QChar ch : word) {
                const QStringList tiles = screen->letterOptions();
                for (int i = 0; i < tiles.size(); ++i) {
                    if (!used.contains(i) && tiles.at(i) == QString(ch)) {
                        used.insert(i);
                        EXPECT_TRUE(click(QStringLiteral("tile_%1").arg(i)));
                        break;
                    }
                }
            }
            EXPECT_TRUE(click(QStringLiteral("spellingSubmit")));
            step(ProgressiveSpellingHelper::correctPauseMs);
            break;
        }
        case LearningStage::sentenceFill: {
            EXPECT_TRUE(testsupport::waitUntil([&] { return bool(c.sentenceQuestion.value()); }));
            settle();
            // Copied out before the clicks, which go by word and take a different bank position
            // for a word that occurs twice.
            const QStringList order = c.sentenceQuestion.value()->correctOrder;
            auto *screen = shown<SentenceReconstructionStage>(QStringLiteral("SentenceReconstructionStage"));
            EXPECT_TRUE(screen);
            if (!screen)
                break;
            QSet<int> used;
            for (const QString &w : order) {
                const QStringList bank = screen->availableWords();
                for (int p = 0; p < bank.size(); ++p) {
                    if (!used.contains(p) && bank.at(p) == w) {
                        used.insert(p);
                        EXPECT_TRUE(click(QStringLiteral("bank_%1").arg(p)));
                        break;
                    }
                }
            }
            EXPECT_TRUE(click(QStringLiteral("sentenceMain"))); // 检查
            // Asked between the two clicks: the first checks the answer, the second, on the same
            // button, leaves the exercise.
            EXPECT_TRUE(screen->isCorrect());
            EXPECT_TRUE(click(QStringLiteral("sentenceMain"))); // 继续
            step(ProgressiveLearningController::sentencePauseMs);
            break;
        }
        case LearningStage::matching: {
            EXPECT_TRUE(testsupport::waitUntil([&] { return bool(c.matchingHelper().gameData.value()); }));
            settle();
            const MatchingGamePtr game = c.matchingHelper().gameData.value();
            for (int p = 0; p < game->pairs.size(); ++p) {
                // Tiles are named by position, and the order lists hold the pair number at each
                // position. With chineseOrder 2, 0, 1, pair 0 sits at position 1, so "zh_1" is
                // clicked.
                EXPECT_TRUE(click(QStringLiteral("ru_%1").arg(game->rerororOrder.indexOf(p))));
                EXPECT_TRUE(click(QStringLiteral("zh_%1").arg(game->chineseOrder.indexOf(p))));
            }
            // One step covers both the check of the last pair and the closing of the group.
            step(
                ProgressiveLearningController::matchingCheckDelayMs + ProgressiveLearningController::groupCloseDelayMs);
            break;
        }
        case LearningStage::completed:
            break;
        }
        settle();
        return stage;
    }

    /// Answers by clicks until the run reaches `stage`; false when it ends first.
    bool reachStage(LearningStage stage)
    {
        for (int i = 0; i < 200 && !controller->isCompleted.value(); ++i) {
            // Tested before answering, so a stage that is already current is left untouched.
            if (controller->currentStage.value() == stage)
                return true;
            answerByClicks();
            if (HasFailure())
                return false;
        }
        // The loop can also end right after the answer that got there, so the stage is compared
        // once more.
        return controller->currentStage.value() == stage;
    }
};
