/*
 * Puts the progressive page in a window and lets tests find, click and type into it by object
 * name. openPage registers the routes, pushes a start page and then the progressive page, and
 * returns once that page is current and its words have loaded, so serveWords must come first. It
 * also sets the inherited controller pointer, which means playOnce and playToTheEnd drive the same
 * run the page displays.
 */
#pragma once

#include "modules/vocabulary/progressive/progressive_session_fixture.h"

#include "config/routes.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "modules/vocabulary/learning/progressive_learning/progressive_learning_page.h"
#include "widgets/unified_app_bar.h"

#include <QAbstractButton>
#include <QTest>

/// The progressive page on its route in a shown window, over the session fixture's fake server,
/// speech and manual clock; finders and clicks by object name that skip views being replaced.
class ProgressivePageTest : public ProgressiveSessionTest {
protected:
    void SetUp() override
    {
        ProgressiveSessionTest::SetUp();
        startTheme();
    }

    void openPage(QSize size = QSize(1280, 720), bool review = false)
    {
        fw::RoutePage route;
        route.name = Routes::progressiveLearning;
        // The route's binding registers the controller here, so openPage takes the place of
        // open(), which would register another of the same type.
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
        // Taken between the two pushes, so it holds the start route but not the progressive page.
        stackBelow = nav().stackNames();
        push(Routes::progressiveLearningWithId(kBook));
        ASSERT_TRUE(testsupport::waitUntil([] { return currentPage<ProgressiveLearningPage>() != nullptr; }));
        controller = &find<ProgressiveLearningController>();
        ASSERT_TRUE(testsupport::waitUntil([this] { return !controller->isLoading.value(); }));
        settle();
        settle();
    }

    /// The routes under the progressive page: what leaving it must come back to.
    QStringList stackBelow;

    ProgressiveLearningPage *page() const { return currentPage<ProgressiveLearningPage>(); }
    // Gives an empty title, not a crash, when the page is not current or has no bar.
    QString appBarTitle() const { return page() && page()->appBar() ? page()->appBar()->title() : QString(); }

    // Returns the first visible match, or null. A widget whose "dragging" property is set is
    // passed over, so a card's moving copy under the same name is not taken for the card.
    template <typename T = QWidget> T *shown(const QString &name) const
    {
        for (T *w : window->findChildren<T *>(name)) {
            if (w->isVisible() && !w->property("dragging").toBool())
                return w;
        }
        return nullptr;
    }
    // Keeps widgets marked as dragging, unlike shown(), so counts can differ from what shown()
    // would accept.
    template <typename T = QWidget> QList<T *> allShown(const QString &name) const
    {
        QList<T *> out;
        for (T *w : window->findChildren<T *>(name)) {
            if (w->isVisible())
                out << w;
        }
        return out;
    }
    // Returns false when nothing matches instead of failing the test, so the caller has to check
    // the result. Settling first lets pending view changes finish before the target is looked up.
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
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // The key goes to the window itself, not to a chosen child.
        QTest::keyClick(window.get(), k, m);
        settle();
    }
};
