// Settings cards and icon tiles, the network status button and the memory-curve panel.
#include "widgets/themed_window_fixture.h"
#include "design/app_icon.h"

#include "design/contrast.h"
#include "framework/container.h"
#include "global/services/network_monitor_service.h"
#include "widgets/app_background.h"
#include "widgets/ebbinghaus_algorithm_widget.h"
#include "widgets/memory_stage_chip.h"
#include "widgets/network_status_floating_button.h"
#include "widgets/settings_card.h"
#include "widgets/settings_card_widget.h"
#include "widgets/settings_icon_tile.h"

#include <QLabel>
#include <QTest>

namespace {

/// A network monitor whose manual check answers what the test scripts, when the test says so.
class FakeNetwork : public NetworkStatusSource {
public:
    const fw::Observable<bool> &connected() const override { return flag; }
    QCoro::Task<bool> checkNetworkManually() override
    {
        // Counted before the wait, so a test can see that a check has begun while it is still
        // unanswered.
        ++checks;
        auto answering = fw::Completion<bool>::wait(answer);
        const bool found = co_await answering;
        // The flag changes before the result is returned, so observers of connected() hear of it
        // before the caller goes on.
        flag.set(found);
        co_return found;
    }
    /// Lets the check running now finish with `found`; the next check waits again.
    void answerCheck(bool found)
    {
        // The completion is set aside and replaced before it is completed. Completing it may
        // resume the waiting check at once, and a new check started from there must find a fresh
        // completion, not the one already answered.
        fw::Completion<bool> done = answer;
        answer = {};
        done.complete(found);
    }

    // Starts as connected, so a button built on this source begins hidden.
    fw::Observable<bool> flag{true};
    fw::Completion<bool> answer;
    int checks = 0;
};

using Cards = ThemedWindowFixture;

class NetworkButton : public ThemedWindowFixture {
protected:
    void SetUp() override
    {
        ThemedWindowFixture::SetUp();
        home.resize(800, 600);
        button = new NetworkStatusFloatingButton(&network, &home);
        // A child widget counts as visible only when its parents are shown, so the isVisible
        // checks need the window open.
        home.show();
    }
    // Declared before the window because members are destroyed in reverse order: the window and
    // its button go first, and the source they follow goes last.
    FakeNetwork network;
    QWidget home;
    NetworkStatusFloatingButton *button = nullptr;
};

} // namespace

TEST_F(Cards, CardWrapsItsChildWithPaddingAndTwelveBelow)
{
    struct Case {
        std::optional<QMargins> padding;
        QMargins expected;
    };
    // No padding given means 16 on each side. The second case uses four different values so that
    // swapped sides would show: the child lands at (20, 8), and the card is 8 + 50 + 2 = 60 high
    // plus the bottom margin.
    for (const Case &c : {Case{std::nullopt, QMargins(16, 16, 16, 16)}, Case{QMargins(20, 8, 4, 2), QMargins(20, 8, 4, 2)}}) {
        auto *child = new QWidget;
        child->setFixedSize(200, 50);
        std::unique_ptr<SettingsCard> card(SettingsCardWidget::buildCard(child, {}, c.padding));
        card->resize(card->sizeHint());
        card->show();
        EXPECT_EQ(child->geometry().topLeft(), QPoint(c.expected.left(), c.expected.top()));
        EXPECT_EQ(card->height(), c.expected.top() + 50 + c.expected.bottom() + SettingsCard::bottomMargin);
        // The painted card leaves out the margin, which belongs to the widget's height only.
        EXPECT_EQ(card->cardRect().height(), card->height() - SettingsCard::bottomMargin);
    }
}

TEST_F(Cards, OnlyACardWithATapActionReactsToTaps)
{
    int taps = 0;
    std::unique_ptr<SettingsCard> tappable(SettingsCardWidget::buildCard(new QLabel("主题"), [&] { ++taps; }));
    std::unique_ptr<SettingsCard> plain(SettingsCardWidget::buildCard(new QLabel("主题")));
    for (SettingsCard *card : {tappable.get(), plain.get()})
        card->resize(300, 80);
    QTest::mouseClick(tappable.get(), Qt::LeftButton, {}, QPoint(150, 30));
    QTest::mouseClick(plain.get(), Qt::LeftButton, {}, QPoint(150, 30));
    // A click in the space below the card is not on the card.
    QTest::mouseClick(tappable.get(), Qt::LeftButton, {}, QPoint(150, 75));
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(tappable->isTappable());
    EXPECT_FALSE(plain->isTappable());

    // Qt does not support exceptions that leave an event handler, so the card has to catch what
    // its action throws.
    std::unique_ptr<SettingsCard> throwing(
        SettingsCardWidget::buildCard(new QLabel("x"), [] { throw std::runtime_error("tile failed"); }));
    throwing->resize(300, 80);
    QTest::mouseClick(throwing.get(), Qt::LeftButton, {}, QPoint(150, 30)); // logged, not thrown
}

// A card may repaint before the page background behind it does (a switch on the card toggles the
// theme): its blur must still be of the background in the new theme, not the one last painted.
TEST_F(Cards, ACardPaintedFirstAfterAThemeSwitchBlursTheNewBackground)
{
    for (bool toDark : { true, false }) {
        SCOPED_TRACE(toDark ? "to dark" : "to light");
        // Each round starts in the opposite theme, so that the switch below is a real change.
        startTheme(!toDark);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        SettingsCard *card = SettingsCardWidget::buildCard(new QLabel(QStringLiteral("夜间模式")));
        column->addWidget(card);
        AppBackground background(content);
        background.resize(420, 240);
        background.show();
        testsupport::spinEvents(0);
        (void)background.grab(); // painted once in the old theme

        setDark(toDark);
        // The card is grabbed straight after the switch, with no events handled in between, so the
        // background has had no turn to repaint itself first.
        const QImage shot = card->grab().toImage();
        // With the default padding of 16, a point 12 pixels from the right edge lies beside the
        // label, so its text cannot affect the sample.
        const double luminance = Contrast::luminance(shot.pixelColor(shot.width() - 12, shot.height() / 3));
        if (toDark)
            EXPECT_LT(luminance, 0.08) << "a grey card on the dark page";
        else
            EXPECT_GT(luminance, 0.7) << "a grey card on the light page";
        // The next round calls startTheme again and must not meet the service of this one.
        fw::Container::instance().remove<ThemeService>({}, true);
    }
}

TEST_F(Cards, IconTileIsFortySquareInThePrimaryColour)
{
    startTheme(false);
    std::unique_ptr<SettingsIconTile> tile(SettingsCardWidget::buildIconContainer(Icons::psychology));
    EXPECT_EQ(tile->size(), QSize(40, 40));
    const QImage shot = tile->grab().toImage();
    const QColor primary = DesignTokens::primary();
    // Top-left corner area is the full primary colour; the far corner is at 80 %.
    EXPECT_LE(qAbs(shot.pixelColor(6, 6).red() - primary.red()), 3);
    EXPECT_EQ(shot.pixelColor(0, 0).alpha(), 0); // rounded corner
    // The icon: white ink in the middle of the tile, none in its corners.
    int centreInk = 0, cornerInk = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // Only pure white counts, so the blended pixels at the edges of the icon are left out
            // of both totals.
            if (shot.pixelColor(x, y).rgb() != QColor(Qt::white).rgb())
                continue;
            (QRect(10, 10, 20, 20).contains(x, y) ? centreInk : cornerInk)++;
        }
    // The middle square holds 20 x 20 = 400 pixels, of which at least a tenth must be ink. All
    // pixels outside it count as corner, the sides included.
    EXPECT_GE(centreInk, 40);
    EXPECT_EQ(cornerInk, 0);
}

TEST_F(NetworkButton, ShownOnlyWhileOfflineAndGoneAfterASuccessfulCheck)
{
    EXPECT_FALSE(button->isShowingTile());
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(button->size(), QSize(0, 0));

    network.flag.set(false);
    EXPECT_TRUE(button->isShowingTile());
    EXPECT_TRUE(button->isVisible());
    // The tile is 56 square, 16 from the right edge and 100 from the bottom: at (728, 444) in the
    // 800 x 600 window, and at (928, 544) after the resize to 1000 x 700.
    EXPECT_EQ(button->geometry(), QRect(800 - 16 - 56, 600 - 100 - 56, 56, 56));
    home.resize(1000, 700);
    EXPECT_EQ(button->geometry(), QRect(1000 - 16 - 56, 700 - 100 - 56, 56, 56));

    // A failed check keeps the tile; taps while a check runs add no second check.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(28, 28));
    // The first check is still waiting for its answer, so this tap must be dropped and the count
    // stays at 1.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(28, 28));
    EXPECT_EQ(network.checks, 1);
    EXPECT_TRUE(button->isChecking());
    network.answerCheck(false);
    // The button may learn the result only after further events, so the test waits for it and does
    // not check at once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !button->isChecking(); }));
    EXPECT_TRUE(button->isShowingTile());

    // The tap works again after the failure, and this second check waits on the fresh completion
    // that answerCheck left behind.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(28, 28));
    EXPECT_EQ(network.checks, 2);
    network.answerCheck(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !button->isShowingTile(); }));
    EXPECT_FALSE(button->isVisible());
}

TEST_F(Cards, TheAppsButtonFollowsTheRegisteredNetworkMonitor)
{
    // The monitor is registered before the button is built, because this constructor is given no
    // source and the button has to follow the registered one.
    auto &monitor = fw::Container::instance().put(std::make_unique<NetworkMonitorService>());
    QWidget home;
    home.resize(800, 600);
    auto *button = new NetworkStatusFloatingButton(&home);
    home.show();
    EXPECT_FALSE(button->isShowingTile());
    monitor.isConnected.set(false);
    EXPECT_TRUE(button->isShowingTile());
    monitor.isConnected.set(true);
    EXPECT_FALSE(button->isShowingTile());
    // Deleted by hand so that the button is gone before the monitor it follows. Left to its
    // parent, it would live on past the removal below.
    delete button;
    fw::Container::instance().remove<NetworkMonitorService>({}, true);
}

TEST_F(NetworkButton, ADeletedButtonIgnoresItsCheckEnding)
{
    network.flag.set(false);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(28, 28));
    // The check is still suspended when its button goes, so its answer arrives with no button left
    // to update.
    delete button;
    network.answerCheck(true);
    testsupport::spinEvents(10);
    // The source set its flag, which proves that the check ran to its end and was not simply
    // dropped.
    EXPECT_TRUE(network.flag.value());
}

TEST_F(Cards, MemoryPanelListsTheSixStagesAndThreeRulesInOrder)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        setDark(dark);
        EbbinghausAlgorithmWidget panel;
        // heightForWidth gives -1 for a widget whose height does not depend on its width; 600
        // stands in then.
        panel.resize(560, panel.heightForWidth(560) > 0 ? panel.heightForWidth(560) : 600);
        // Children are found in the order they were added, so comparing by index checks the order
        // of the stages as well as their contents.
        const QList<MemoryStageChip *> chips = panel.findChildren<MemoryStageChip *>();
        const QStringList expectedTexts = {"1天: 短期记忆巩固", "2天: 初步长期记忆", "4天: 记忆强化阶段",
                                           "7天: 稳定记忆形成", "15天: 深度记忆巩固", "30天: 长期记忆存储"};
        const QList<QRgb> expectedColours = {0xFF4CAF50, 0xFF8BC34A, 0xFFFFC107, 0xFFFF9800, 0xFFFF5722, 0xFFE91E63};
        // A fatal check, because the loop below indexes the expected lists by the number of chips
        // found.
        ASSERT_EQ(chips.size(), 6);
        for (int i = 0; i < chips.size(); ++i) {
            EXPECT_EQ(chips[i]->text(), expectedTexts[i]);
            EXPECT_EQ(chips[i]->colour().rgba(), expectedColours[i]);
            EXPECT_EQ(chips[i]->textColour(), dark ? QColor(Qt::white) : withOpacity(Qt::black, 0.87));
        }

        const QList<QLabel *> titles = panel.findChildren<QLabel *>("memoryRuleTitle");
        const QList<QLabel *> descriptions = panel.findChildren<QLabel *>("memoryRuleDescription");
        ASSERT_EQ(titles.size(), 3);
        ASSERT_EQ(descriptions.size(), 3);
        EXPECT_EQ(titles[0]->text(), QStringLiteral("答对题目"));
        EXPECT_EQ(titles[2]->text(), QStringLiteral("科学间隔"));
        EXPECT_EQ(descriptions[1]->text(), QStringLiteral("降级到上一个记忆阶段，缩短复习间隔"));
        EXPECT_TRUE(descriptions[0]->styleSheet().contains(dark ? "rgba(189,189,189" : "rgba(117,117,117"))
            << descriptions[0]->styleSheet().toStdString();
        // The light pattern stops after 0.87 without a bracket, so it matches however many
        // decimals follow.
        EXPECT_TRUE(titles[0]->styleSheet().contains(dark ? "rgba(255,255,255,1.000)" : "rgba(0,0,0,0.87"))
            << titles[0]->styleSheet().toStdString();
        EXPECT_EQ(EbbinghausAlgorithmWidget::rules().at(2).colour, DesignTokens::primary());
    }
}
