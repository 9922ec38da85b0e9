// How the statistics page looks: the frosted tab strip, the podium's halos and glows, the
// top-three look of a leaderboard row, and lists that bounce at their ends. Checked on the
// rendered window, pixel by pixel where it matters.
#include "modules/statistics/statistics_page_fixture.h"

#include "modules/statistics/views/leaderboard_tab_view.h"
#include "modules/statistics/views/statistics_palette.h"
#include "support/frozen_animation_clock.h"
#include "widgets/bouncing_scroll.h"
#include "widgets/optimized_frosted_glass.h"
#include "widgets/rounded_panel.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

namespace testsupport {
namespace {

class StatisticsLooksTest : public SteppedStatisticsPageTest {
protected:
    void close()
    {
        replaceAll(QStringLiteral("/blank"));
        spinEvents(10);
    }
    QWidget *named(const QString &name) const { return window->findChild<QWidget *>(name); }
    bool waitFor(const QString &name)
    {
        return waitUntil([&] { return named(name) != nullptr && named(name)->isVisible(); });
    }
    /// Settles the window, saves it as statistics/<name>.png and returns what it shows.
    QImage shot(const QString &name)
    {
        spinEvents(30);
        animations->step(400);
        const QString path = screenshot(QStringLiteral("statistics"), name);
        QImage image(path);
        EXPECT_FALSE(image.isNull()) << path.toStdString();
        return image.convertToFormat(QImage::Format_RGB32);
    }
    /// `widget`'s rectangle in window coordinates.
    QRect inWindow(const QWidget *widget) const
    {
        return QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
    }
    void answerBoard(const Json &page)
    {
        server->on("GET", LeaderboardService::leaderboardPath, Response::json(okEnvelope(page)));
    }
    /// How far apart two colours lie in RGB.
    static double distance(const QColor &a, const QColor &b)
    {
        return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
    }
    static int warmth(const QImage &image, QPoint at)
    {
        const QColor c = image.pixelColor(at);
        return c.red() - c.blue();
    }
    /// One wheel notch on `area`'s viewport (positive turns away from the user).
    static void wheel(QScrollArea *area, int angleY)
    {
        QWidget *viewport = area->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, angleY), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }
};

TEST_F(StatisticsLooksTest, TabStripIsTheKitsFrostedGlassWithAShadowAndOutlivesATabSwitch)
{
    struct Case {
        const char *name;
        QSize size;
        bool dark;
    };
    qreal lightFill = -1;
    for (const Case &c :
        { Case{ "tab_bar_700_light", QSize(700, 900), false }, Case{ "tab_bar_1400_dark", QSize(1400, 900), true } }) {
        SCOPED_TRACE(c.name);
        setDark(c.dark);
        LearningStatisticsService::instance().clearCache();
        answerStatistics();
        answerBoard(boardPage(1, 12, 1, false));
        LearningStatisticsPage *page = open(c.size);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitFor(QStringLiteral("coreStatisticsCard")));
        OptimizedFrostedGlass *glass = page->tabBar();
        ASSERT_NE(glass, nullptr);
        const QImage image = shot(QString::fromLatin1(c.name));
        // The strip blurred the page background behind it, and spans the page less its margins.
        EXPECT_GE(glass->blurCount(), 1);
        EXPECT_EQ(glass->width(), page->width() - 32);
        QWidget *shadow = page->findChild<QWidget *>(QStringLiteral("statisticsTabBarShadow"));
        ASSERT_NE(shadow, nullptr);
        EXPECT_TRUE(shadow->isVisible());
        EXPECT_TRUE(shadow->geometry().contains(glass->geometry()));
        EXPECT_GT(shadow->geometry().bottom(), glass->geometry().bottom());
        // The shadow darkens the margin just under the strip against the margin beside it.
        const QRect strip = inWindow(glass);
        const QPoint under(strip.center().x(), strip.bottom() + 4);
        const QPoint beside(strip.left() - 12, strip.bottom() + 4);
        EXPECT_LT(qGray(image.pixel(under)), qGray(image.pixel(beside)) - 1);
        // Darker glass in dark mode.
        if (!c.dark)
            lightFill = glass->fillColor().lightnessF();
        else
            EXPECT_LT(glass->fillColor().lightnessF(), lightFill);

        // A tab switch swaps the buttons only: the same glass in the same place, one set of buttons.
        const QRect before = inWindow(glass);
        QTest::mouseClick(glass->findChild<QWidget *>(QStringLiteral("statisticsTab1")), Qt::LeftButton);
        ASSERT_TRUE(waitFor(QStringLiteral("podiumCard")));
        spinEvents(20);
        EXPECT_EQ(page->tabBar(), glass);
        EXPECT_EQ(inWindow(glass), before);
        EXPECT_EQ(glass->findChildren<QWidget *>(QStringLiteral("statisticsTab1")).size(), 1);
        EXPECT_TRUE(glass->findChild<QWidget *>(QStringLiteral("statisticsTab1"))->property("selected").toBool());
        EXPECT_FALSE(glass->findChild<QWidget *>(QStringLiteral("statisticsTab0"))->property("selected").toBool());
        close();
    }
}

TEST_F(StatisticsLooksTest, PodiumPlacesGlowInTheirColour)
{
    struct Case {
        const char *name;
        int tab;
        bool dark;
    };
    for (const Case &c : { Case{ "podium_glow_light", 1, false }, Case{ "podium_glow_dark", 1, true },
             Case{ "invite_podium_light", 2, false } }) {
        SCOPED_TRACE(c.name);
        setDark(c.dark);
        runTask(LeaderboardService::instance().clearAllCache());
        answerBoard(boardPage(1, 6, 1, false));
        Json inviters = Json::array();
        for (int r = 1; r <= 5; ++r)
            inviters.push_back(inviter("i" + std::to_string(r), r, 40 - r * 3));
        server->on("POST", InviteRankingService::rankingPath, Response::json(okEnvelope(inviters)));
        open(QSize(420, 900), QVariantMap{ { QStringLiteral("initialTab"), c.tab } });
        ASSERT_TRUE(waitFor(QStringLiteral("podiumAvatar1")));
        const QImage image = shot(QString::fromLatin1(c.name));
        const QRect card = inWindow(named(QStringLiteral("podiumCard")));
        const QRect pill = inWindow(named(QStringLiteral("podiumTitle")));
        // Far from every glow: the card's left margin beside the title.
        const int plain = warmth(image, QPoint(card.left() + 8, pill.center().y()));

        // The gold title pill casts a gold shadow.
        EXPECT_GT(warmth(image, QPoint(pill.center().x(), pill.bottom() + 3)), plain + 12);

        // First place: the halo and ring shadow glow gold around the ring, and the badge sits on
        // the ring's lower edge.
        const QRect avatar = inWindow(named(QStringLiteral("podiumAvatar1")));
        const QRect ring(avatar.left() + 1, avatar.top() + 1, avatar.width() - 2, avatar.width() - 2);
        EXPECT_GT(warmth(image, QPoint(ring.left() - 3, ring.center().y())), plain + 12);
        EXPECT_GT(warmth(image, QPoint(ring.right() + 3, ring.center().y())), plain + 12);
        const QRect badge = inWindow(named(QStringLiteral("podiumBadge1")));
        EXPECT_EQ(badge.size(), QSize(28, 28));
        EXPECT_EQ(badge.center().x(), ring.center().x());
        EXPECT_LT(badge.top(), ring.bottom());
        EXPECT_GT(badge.bottom(), ring.bottom());

        // Its base fades downwards and glows beside it; a blank slot has neither.
        const QRect base = inWindow(named(QStringLiteral("podiumBase1")));
        EXPECT_GT(warmth(image, QPoint(base.left() + 5, base.top() + 14)),
            warmth(image, QPoint(base.left() + 5, base.bottom() - 6)) + 6);
        EXPECT_GT(warmth(image, QPoint(base.left() - 3, base.center().y())), plain + 6);
        close();
    }
    setDark(false);
}

TEST_F(StatisticsLooksTest, TopThreeRowWearsAMedalARingAndABadgeInItsRankColour)
{
    // The user moved into the top three after the first page was taken: not on its podium, so the
    // pinned card shows the user's own row, in the top-three look.
    struct Case {
        const char *name;
        qint64 rank;
        bool dark;
        QColor colour; ///< the rank's colour; invalid for an ordinary row
    };
    const QColor gold(StatisticsPalette::gold()), silver(StatisticsPalette::silver()),
        bronze(StatisticsPalette::bronze());
    for (const Case &c : { Case{ "pinned_top_gold_light", 1, false, gold },
             Case{ "pinned_top_gold_dark", 1, true, gold }, Case{ "pinned_top_silver_light", 2, false, silver },
             Case{ "pinned_top_silver_dark", 2, true, silver }, Case{ "pinned_top_bronze_light", 3, false, bronze },
             Case{ "pinned_plain_light", 57, false, QColor() }, Case{ "pinned_plain_dark", 57, true, QColor() } }) {
        SCOPED_TRACE(c.name);
        setDark(c.dark);
        runTask(LeaderboardService::instance().clearAllCache());
        Json page = boardPage(1, 10, 1, false, userRow("u1", c.rank, true));
        page["isInTopHundred"] = false;
        answerBoard(page);
        open(QSize(420, 900), QVariantMap{ { QStringLiteral("initialTab"), 1 } });
        ASSERT_TRUE(waitFor(QStringLiteral("pinnedUserCard")));
        auto *card = qobject_cast<RoundedPanel *>(named(QStringLiteral("pinnedUserCard")));
        ASSERT_NE(card, nullptr);
        const QImage image = shot(QString::fromLatin1(c.name));
        const auto px = [&](QPoint at) { return image.pixelColor(at); };
        const QRect box = QRectF(card->boxRect()).toAlignedRect().translated(inWindow(card).topLeft());
        // The card's own fill, in its top padding away from every part.
        const QColor fill = px(QPoint(box.center().x(), box.top() + 5));
        QWidget *avatar = card->findChild<QWidget *>(QStringLiteral("meAvatar"));
        ASSERT_NE(avatar, nullptr);
        const QRect plainAvatar = inWindow(avatar);

        if (!c.colour.isValid()) {
            for (const char *part : { "rankMedal", "avatarGlowRing", "scoreBadge" })
                EXPECT_EQ(card->findChild<QWidget *>(QString::fromLatin1(part)), nullptr) << part;
            ASSERT_NE(card->findChild<QWidget *>(QStringLiteral("rankNumber")), nullptr);
            // Nothing glows around the plain avatar: just above it the card looks as it does beside
            // it (the glass's diagonal sheen changes little over those few pixels).
            EXPECT_LT(distance(px(QPoint(plainAvatar.center().x(), plainAvatar.top() - 3)),
                          px(QPoint(plainAvatar.left() - 14, plainAvatar.top() - 3))),
                10);
            close();
            continue;
        }
        EXPECT_EQ(card->findChild<QWidget *>(QStringLiteral("rankNumber")), nullptr);
        const double fillOff = distance(fill, c.colour);
        ASSERT_GT(fillOff, 40) << "the rank colour must stand out from the card to be told apart";

        // The medal: a disc of the rank colour inside its glow.
        QWidget *medal = card->findChild<QWidget *>(QStringLiteral("rankMedal"));
        ASSERT_NE(medal, nullptr);
        const QRect m = inWindow(medal);
        EXPECT_EQ(m.size(), QSize(56, 56));
        EXPECT_LT(distance(px(QPoint(m.left() + 9, m.center().y())), c.colour), 45);
        const QColor medalGlow = px(QPoint(m.left() + 3, m.center().y()));
        EXPECT_LT(distance(medalGlow, c.colour), fillOff - 8);

        // The avatar ring: the rank colour at its rim, the border inside it, a glow beyond it.
        QWidget *ringWidget = card->findChild<QWidget *>(QStringLiteral("avatarGlowRing"));
        ASSERT_NE(ringWidget, nullptr);
        const QRect ring = inWindow(ringWidget);
        EXPECT_EQ(ring.size(), QSize(56, 56));
        EXPECT_EQ(plainAvatar.center(), ring.center());
        EXPECT_LT(distance(px(QPoint(ring.left() + 1, ring.center().y())), c.colour), 50);
        const QColor border = c.dark ? StatisticsPalette::navy() : StatisticsPalette::white();
        EXPECT_LT(distance(px(QPoint(ring.left() + 3, ring.center().y())), border), 25);
        const QColor ringGlow = px(QPoint(ring.center().x(), ring.top() - 3));
        EXPECT_GT(distance(ringGlow, fill), 8);
        EXPECT_LT(distance(ringGlow, c.colour), fillOff - 8);

        // The score badge: tinted with the rank colour and glowing in it.
        QWidget *badgeWidget = card->findChild<QWidget *>(QStringLiteral("scoreBadge"));
        ASSERT_NE(badgeWidget, nullptr);
        const QRect badge = inWindow(badgeWidget);
        const QColor tint = px(QPoint(badge.left() + 4, badge.center().y()));
        EXPECT_LT(distance(tint, c.colour), fillOff - 15);
        const QColor badgeGlow = px(QPoint(badge.center().x(), badge.top() - 3));
        EXPECT_LT(distance(badgeGlow, c.colour), fillOff - 4);
        close();
    }
    setDark(false);
}

TEST_F(StatisticsLooksTest, EveryListOfThePageBouncesAtItsTop)
{
    struct Case {
        const char *scroll;
        int tab;
        QSize size;
    };
    answerStatistics();
    answerBoard(boardPage(1, 30, 1, false));
    Json inviters = Json::array();
    for (int r = 1; r <= 9; ++r)
        inviters.push_back(inviter("i" + std::to_string(r), r, 40 - r * 3));
    server->on("POST", InviteRankingService::rankingPath, Response::json(okEnvelope(inviters)));
    for (const Case &c :
        { Case{ "statisticsPhoneLayout", 0, QSize(420, 760) }, Case{ "statisticsLargeLayout", 0, QSize(1400, 800) },
            Case{ "leaderboardScroll", 1, QSize(420, 760) }, Case{ "inviteRankingScroll", 2, QSize(420, 760) } }) {
        SCOPED_TRACE(c.scroll);
        LearningStatisticsService::instance().clearCache();
        runTask(LeaderboardService::instance().clearAllCache());
        open(c.size, QVariantMap{ { QStringLiteral("initialTab"), c.tab } });
        ASSERT_TRUE(waitFor(QString::fromLatin1(c.scroll)));
        auto *area = qobject_cast<QScrollArea *>(named(QString::fromLatin1(c.scroll)));
        ASSERT_NE(area, nullptr);
        BouncingScroll *bounce = BouncingScroll::of(area);
        ASSERT_NE(bounce, nullptr);
        spinEvents(20);
        area->verticalScrollBar()->setValue(0);
        const int rest = area->widget()->y();
        ASSERT_EQ(rest, 0);
        wheel(area, 120);
        EXPECT_GT(area->widget()->y(), 10); // pulled down past the top
        EXPECT_EQ(area->verticalScrollBar()->value(), 0);
        animations->step(BouncingScroll::springBackMs + 50);
        EXPECT_EQ(area->widget()->y(), rest);
        EXPECT_EQ(bounce->overscroll(), 0);
        close();
    }
}

} // namespace
} // namespace testsupport
