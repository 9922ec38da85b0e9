// The quick review's hidden views: a tap flips between the hint and what it hides, cross-fading.
#include "modules/wordbook_words/quick_review_views.h"
#include "support/frozen_animation_clock.h"
#include "support/run_task.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

QImage pictureOf(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Each way the two faces cross-fade over 200 ms: halfway both show, neither fully; at the end the
// view looks as before the first tap or as fully revealed.
TEST(QuickReviewHiddenViews, ATapCrossFadesTheFacesOverTwoHundredMilliseconds)
{
    QWidget host;
    host.setAutoFillBackground(true);
    auto *column = new QVBoxLayout(&host);
    QuickReviewHiddenView *view = makeQuickReviewHiddenTranslation(QStringLiteral("书；书籍"), QStringLiteral("名词"));
    column->addWidget(view);
    host.resize(360, 200);
    host.show();
    testsupport::spinEvents(5);
    const QImage hidden = pictureOf(view);

    testsupport::SteppedAnimationClock animations;
    view->toggle();
    EXPECT_TRUE(view->revealed());
    animations.step(100);
    const QImage halfway = pictureOf(view);
    animations.step(120);
    const QImage shown = pictureOf(view);
    EXPECT_NE(halfway, hidden);
    EXPECT_NE(halfway, shown);
    EXPECT_NE(shown, hidden);

    view->toggle();
    EXPECT_FALSE(view->revealed());
    animations.step(100);
    EXPECT_NE(pictureOf(view), hidden);
    EXPECT_NE(pictureOf(view), shown);
    animations.step(120);
    EXPECT_EQ(pictureOf(view), hidden);
}

} // namespace
