/*
 * Drives the settings widgets and dialogs through their setters, sliders and buttons, then
 * compares what they show with what the store behind sp() and the services hold. Several widgets
 * take their service from the shared fw::Container, so a test puts the service there before it
 * builds the widget. Some effects arrive through the event loop or a coroutine, hence the
 * spinEvents, waitUntil or runTask between such an action and its check. Most value mappings are
 * pinned with literal numbers in small case tables, with the failing input added to the message.
 */
#include "global/services/settings_fixture.h"

#include "design/contrast.h"
#include "framework/platform/system_color_scheme.h"
#include "global/services/font_size_service.h"
#include "global/services/learning_goal_service.h"
#include "global/services/theme_service.h"
#include "modules/marketing/marketing_poster_service.h"
#include "modules/mine/widgets/custom_color_picker_dialog.h"
#include "modules/mine/widgets/font_size_settings_widget.h"
#include "modules/mine/widgets/learning_goal_settings_widget.h"
#include "modules/mine/widgets/progressive_words_per_group_widget.h"
#include "modules/mine/widgets/simple_color_picker_dialog.h"
#include "modules/mine/widgets/tts/hybrid_tts_settings_widget.h"
#include "modules/mine/widgets/tts/tts_engine_selector.h"
#include "modules/mine/widgets/tts/tts_language_voice_selector.h"
#include "modules/mine/widgets/tts/tts_parameter_selector.h"
#include "modules/settings/marketing_poster_toggle_widget.h"
#include "modules/settings/settings_page.h"
#include "support/doubles/fake_system_color_scheme.h"
#include "widgets/settings/settings_switch.h"

#include <QLabel>
#include <QPushButton>
#include <QRawFont>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {
class SettingsWidgetsTest : public SettingsTest {};
} // namespace

TEST_F(SettingsWidgetsTest, SpeechValuesMapToSliderPositionsWithTheirClampsAndFallbacks)
{
    using W = HybridTtsSettingsWidget;
    // NaN needs its own cases because every ordered comparison with it is false, so a plain range
    // clamp could let it through to the slider.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double (*map)(double);
        double stored;
        double slider;
    };
    // Rate maps -1..1 onto 0..100: 0.5 gives (0.5 + 1) * 50 = 75, while 2.0 and -3.0 stop at the
    // ends. The others are percentages, so 1.25 gives 125. For those, a stored zero means unset
    // and takes a fallback (volume 100, pitch and speed 80), but a small positive value is raised
    // to the minimum instead: volume 0.05 to 10, pitch 0.3 to 50, speed 0.1 to 25.
    const Case cases[] = {
        {&W::rateToSlider, 0.0, 50},     {&W::rateToSlider, 2.0, 100},    {&W::rateToSlider, -3.0, 0},
        {&W::rateToSlider, 0.5, 75},     {&W::volumeToSlider, 1.0, 100},  {&W::volumeToSlider, 0.0, 100},
        {&W::volumeToSlider, 0.05, 10},  {&W::volumeToSlider, 0.5, 50},   {&W::volumeToSlider, nan, 100},
        {&W::pitchToSlider, 0.0, 80},    {&W::pitchToSlider, -1.0, 80},   {&W::pitchToSlider, nan, 80},
        {&W::pitchToSlider, 3.0, 200},   {&W::pitchToSlider, 0.3, 50},    {&W::playbackSpeedToSlider, 0.0, 80},
        {&W::playbackSpeedToSlider, 0.1, 25}, {&W::playbackSpeedToSlider, 1.25, 125},
    };
    for (const Case &k : cases)
        EXPECT_DOUBLE_EQ(k.map(k.stored), k.slider) << k.stored;
    EXPECT_DOUBLE_EQ(W::sliderToRate(100), 1.0) << "a stored 2.0 is saved back as 1.0";
    EXPECT_DOUBLE_EQ(W::sliderToRate(50), 0.0);
    EXPECT_DOUBLE_EQ(W::sliderToPercent(80), 0.8);
}

TEST_F(SettingsWidgetsTest, TheSpeechCardLoadsReplacesTheSystemEngineAndFollowsLanguageAndEngine)
{
    startSpeech();
    // The values are stored before the card is built because its constructor loads them. Pitch 0.0
    // must take the fallback of 80 and rate 2.0 must clamp to 100, and the system engine must be
    // replaced both in the card and in the store.
    ttsSettings->setEngineType(TtsEngineType::system);
    runTask(sp().setDouble(TtsSettingsManager::pitchKey, 0.0));
    runTask(sp().setDouble(TtsSettingsManager::rateKey, 2.0));
    HybridTtsSettingsWidget card;
    EXPECT_EQ(card.engineType(), TtsEngineType::edgeTtsV2);
    EXPECT_EQ(sp().getString(TtsSettingsManager::engineTypeKey), QStringLiteral("edgeTtsV2"));
    EXPECT_DOUBLE_EQ(card.pitchValue(), 80);
    EXPECT_DOUBLE_EQ(card.rateValue(), 100);
    EXPECT_EQ(card.parameterSelector()->badge(0), QStringLiteral("100%"));

    // Changing the language picks a voice for it and saves the settings as a whole, so the rate
    // goes out too: 2.0 was loaded as slider 100, which converts back to 1.0.
    card.onLanguageChanged(QStringLiteral("zh"));
    EXPECT_EQ(sp().getString(TtsSettingsManager::voiceKey), QStringLiteral("zh-CN-XiaoxiaoNeural"));
    EXPECT_DOUBLE_EQ(sp().getDouble(TtsSettingsManager::rateKey, 0), 1.0) << "the next save stores the clamped rate";

    // This engine has a voice key of its own, so its choice is read from qwenVoiceKey and not from
    // the voiceKey checked above.
    card.onEngineChanged(TtsEngineType::qwenTts);
    EXPECT_EQ(card.voice(), QStringLiteral("Cherry"));
    EXPECT_EQ(sp().getString(TtsSettingsManager::qwenVoiceKey), QStringLiteral("Cherry"));
    EXPECT_EQ(card.voiceSelector()->voiceSubtitle(), QStringLiteral("芊悦 (Cherry)"));

    // An engine with an empty voice list must not clear the current voice; only the subtitle
    // changes, to a text about the model.
    card.onEngineChanged(TtsEngineType::sherpaOnnx);
    EXPECT_TRUE(card.availableVoices().isEmpty());
    EXPECT_EQ(card.voice(), QStringLiteral("Cherry")) << "the offline engine keeps the voice";
    EXPECT_EQ(card.voiceSelector()->voiceSubtitle(), QStringLiteral("中文模型：默认"));
    EXPECT_EQ(card.engineSelector()->selected(), TtsEngineType::sherpaOnnx);

    card.onRateChanged(50);
    // The expected rate is 0.0, so the default passed to getDouble is 9: a missing key would then
    // fail instead of looking like a stored zero.
    EXPECT_DOUBLE_EQ(sp().getDouble(TtsSettingsManager::rateKey, 9), 0.0);
    EXPECT_EQ(HybridTtsSettingsWidget::testText(QStringLiteral("zh")), QStringLiteral("你好，欢迎使用Zorvik。"));
}

TEST_F(SettingsWidgetsTest, ThePermanentControllerResetsTheStoredSpeechSettingsOnSignOut)
{
    startSpeech();
    // 0.6 differs from each of the reset values checked below (0.0 and 1.0), so a setting that the
    // sign-out leaves alone is noticed.
    for (const QString &key : {TtsSettingsManager::rateKey, TtsSettingsManager::volumeKey, TtsSettingsManager::pitchKey,
                               TtsSettingsManager::playbackSpeedKey})
        runTask(sp().setDouble(key, 0.6));
    registerController(/*permanent=*/true);
    // Signing in first gives the sign-out a user to end; the reset is expected from that change,
    // with no speech card open.
    signIn(QStringLiteral("u2"));
    signOut();
    EXPECT_DOUBLE_EQ(sp().getDouble(TtsSettingsManager::rateKey, 9), 0.0);
    EXPECT_DOUBLE_EQ(sp().getDouble(TtsSettingsManager::volumeKey, 9), 1.0);
    EXPECT_DOUBLE_EQ(sp().getDouble(TtsSettingsManager::pitchKey, 9), 1.0);
    EXPECT_DOUBLE_EQ(sp().getDouble(TtsSettingsManager::playbackSpeedKey, 9), 1.0);
}

TEST_F(SettingsWidgetsTest, TheDailyGoalIsCorrectedOnOpeningAndStoredAgain)
{
    struct Case {
        int stored;
        int shown;
    };
    // Goals are rounded to the nearest multiple of five and then held within 5..400: 23 becomes
    // 25, 2 rounds to 0 and is raised to 5, and 401 rounds to 400. 20 is already valid and must
    // stay as it is.
    for (const Case &k : {Case{23, 25}, Case{401, 400}, Case{1000, 400}, Case{0, 5}, Case{2, 5}, Case{20, 20}}) {
        runTask(sp().setInt(QString::fromLatin1(LearningGoalService::goalKey), k.stored));
        // A new tile is built for each case because the correction happens on opening. The events
        // are run before the checks, which cover the tile, its badge and the value the service
        // reads back.
        LearningGoalSettingsWidget tile;
        testsupport::spinEvents(0);
        EXPECT_EQ(tile.currentGoal(), k.shown) << k.stored;
        EXPECT_EQ(tile.badgeText(), QStringLiteral("%1 个/天").arg(k.shown));
        EXPECT_EQ(LearningGoalService::getDailyGoal(), k.shown) << k.stored;
    }
    // Every stop the slider passes is stored.
    LearningGoalSettingsWidget tile;
    testsupport::spinEvents(0);
    // The steps include values off the grid, such as 7 and 398. The store is read straight after
    // setValue, without running events, so the goal has to be readable at once.
    for (int v : {5, 7, 13, 400, 398}) {
        tile.slider()->setValue(v);
        EXPECT_EQ(LearningGoalService::getDailyGoal(), LearningGoalSettingsWidget::goalAt(v, 400)) << v;
    }
    // The loop above takes its expected values from goalAt itself, so these literals pin the
    // rounding: 13 is nearer to 15 and 12 nearer to 10.
    EXPECT_EQ(LearningGoalSettingsWidget::goalAt(13, 400), 15);
    EXPECT_EQ(LearningGoalSettingsWidget::goalAt(12, 400), 10);
}

TEST_F(SettingsWidgetsTest, TheFontSizeLabelNamesTheNearestStep)
{
    struct Case {
        qreal scale;
        const char *text;
    };
    // The name comes from the nearest step, but the percentage is the actual scale. 0.82 and 0.83
    // lie on either side of a boundary between two names, while 1.15 and 1.25 share one.
    const Case cases[] = { { 1.0, "当前：标准 (100%)" }, { 0.75, "当前：极小 (75%)" }, { 1.6, "当前：非常大 (160%)" },
        { 0.82, "当前：极小 (82%)" }, { 0.83, "当前：小 (83%)" }, { 1.25, "当前：大 (125%)" },
        { 1.15, "当前：大 (115%)" } };
    for (const Case &k : cases)
        EXPECT_EQ(FontSizeSettingsWidget::currentText(k.scale), QString::fromUtf8(k.text)) << k.scale;

    auto &fonts = fw::Container::instance().put<FontSizeService>(std::make_unique<FontSizeService>());
    FontSizeSettingsWidget widget;
    widget.slider()->setValue(135);
    // The label follows the slider with a delay. The result of the wait is dropped because the
    // last check repeats the comparison and prints the actual text if it timed out.
    testsupport::waitUntil([&] { return widget.current() == QStringLiteral("当前：超大 (135%)"); });
    EXPECT_NEAR(fonts.currentScale(), 1.35, 1e-9);
    EXPECT_NEAR(sp().getDouble(QStringLiteral("app_font_size_scale"), 0), 1.35, 1e-9);
    EXPECT_EQ(widget.current(), QStringLiteral("当前：超大 (135%)"));
}

TEST_F(SettingsWidgetsTest, TheGoalAndTextSizeSlidersShowTheirValueOnlyWhileDragged)
{
    fw::Container::instance().put<FontSizeService>(std::make_unique<FontSizeService>());
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    // The wide top margin leaves room inside the host for a bubble above the first slider.
    column->setContentsMargins(20, 60, 20, 20);
    auto *goal = new LearningGoalSettingsWidget;
    auto *fonts = new FontSizeSettingsWidget;
    // The layout belongs to host, so addWidget reparents both widgets to it and host deletes them;
    // they need no delete here.
    column->addWidget(goal);
    column->addWidget(fonts);
    host.resize(420, 420);
    host.show();
    testsupport::spinEvents(0);
    struct Case {
        const char *name;
        QSlider *slider;
        std::function<QString(int)> text;
    };
    const Case cases[] = {
        { "goal", goal->slider(), [](int v) { return QString::number(v); } },
        { "text size", fonts->slider(), [](int v) { return QString::number(v) + QLatin1Char('%'); } },
    };
    // Asks the style where the handle is drawn, since its position depends on the style and not
    // just on the value. QSlider::initStyleOption is protected, so the fields the style needs are
    // filled in by hand: initFrom covers only the general widget state.
    auto handleCentre = [](QSlider *slider) {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
    };
    // Finds the bubble by object name at any depth under host. A hidden bubble may still exist, so
    // only a visible one counts, and nullptr means that none is showing.
    auto bubble = [&host]() -> QLabel * {
        for (QLabel *l : host.findChildren<QLabel *>(QStringLiteral("SliderValueBubble")))
            if (l->isVisible())
                return l;
        return nullptr;
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(bubble(), nullptr) << "nothing shows before a drag";
        // The press must land on the handle: on the groove, the style may page or jump the slider
        // instead of starting a drag.
        const QPoint start = handleCentre(k.slider);
        const int before = k.slider->value();
        QTest::mousePress(k.slider, Qt::LeftButton, {}, start);
        QTest::mouseMove(k.slider, start + QPoint(k.slider->width() / 3, 0));
        QLabel *shown = bubble();
        ASSERT_NE(shown, nullptr);
        // Shows that the move really dragged the handle; otherwise the text check below could pass
        // with the old value.
        EXPECT_NE(k.slider->value(), before);
        EXPECT_EQ(shown->text(), k.text(k.slider->value()));
        // Above the handle, inside the window.
        const QPoint handle = k.slider->mapTo(&host, handleCentre(k.slider));
        // Both points are in host coordinates, where y grows downwards, so a smaller bottom means
        // that the bubble is above the handle's centre. The two pixels allowed below cover
        // rounding when it is centred.
        EXPECT_LT(shown->geometry().bottom(), handle.y());
        EXPECT_NEAR(shown->geometry().center().x(), handle.x(), 2);
        QTest::mouseRelease(k.slider, Qt::LeftButton, {}, start + QPoint(k.slider->width() / 3, 0));
        EXPECT_EQ(bubble(), nullptr) << "released: the bubble goes";
    }
}

TEST_F(SettingsWidgetsTest, ANewPrimaryColourDerivesTheOtherTwoAndOnlyApplyReachesTheTheme)
{
    fw::FakeSystemColorScheme system;
    ThemeService &theme = fw::Container::instance().put<ThemeService>(std::make_unique<ThemeService>(&system));
    CustomColorPickerDialog sheet;
    EXPECT_EQ(sheet.selectedPrimary(), theme.primaryColor()) << "no custom scheme: the active scheme's colours";
    // Red has a lightness of 0.5, far from the derived value, so a secondary that survived
    // setPrimary would fail the check. With a primary at 0.9 lightness, the derived colours end up
    // close to the upper limit of 1.0.
    sheet.setSecondary(Qt::red);
    const QColor light = QColor::fromHslF(0.6, 0.8, 0.9);
    sheet.setPrimary(light);
    EXPECT_NEAR(sheet.selectedSecondary().lightnessF(), 0.99, 0.01) << "the hand-picked secondary is replaced";
    EXPECT_NEAR(sheet.selectedTertiary().lightnessF(), 1.0, 0.005);
    // Until apply runs, the choice stays in the dialog and the theme keeps its scheme.
    EXPECT_NE(theme.themeColorScheme(), QStringLiteral("custom"));
    sheet.apply();
    testsupport::spinEvents(0);
    EXPECT_EQ(theme.themeColorScheme(), QStringLiteral("custom"));
    // Compared through rgb() because QColor's own equality also compares the colour model, and
    // light was built as HSL.
    EXPECT_EQ(theme.primaryColor().rgb(), light.rgb());

    SimpleColorPickerDialog picker(QColor(0x68, 0x49, 0xDD), {});
    EXPECT_EQ(picker.checkedPreset(), 18);
    EXPECT_EQ(SimpleColorPickerDialog::colorText(picker.selectedColor()), QStringLiteral("#6849DD"));
    // Slider 2 is lightness; 0 is hue and 1 is saturation. Moving it takes the colour off its
    // preset, which checkedPreset reports as -1.
    picker.moveSlider(2, 30);
    EXPECT_EQ(picker.checkedPreset(), -1);
    picker.setSelectedColor(QColor(0x9E, 0x9E, 0x9E));
    const QColor grey = picker.selectedColor();
    picker.moveSlider(0, 200);
    EXPECT_EQ(picker.selectedColor().rgb(), grey.rgb()) << "a grey has no hue to move";

    // The preview's colour text reads on every colour, the default white included.
    for (const QColor colour : { QColor(Qt::white), QColor(0x68, 0x49, 0xDD), QColor(0xFF, 0xEB, 0x3B) }) {
        SCOPED_TRACE(colour.name().toStdString());
        picker.setSelectedColor(colour);
        auto *text = picker.findChild<QLabel *>(QStringLiteral("colorPreviewText"));
        ASSERT_NE(text, nullptr);
        // The dialog is never shown, so the label has to be polished by hand before its palette
        // carries the colours of its style. A fixed white ink would have a ratio of 1 on white and
        // fail.
        text->ensurePolished();
        const QColor ink = text->palette().color(QPalette::WindowText);
        EXPECT_GE(Contrast::ratio(ink, colour), 3.0) << ink.name().toStdString();
    }
}

TEST_F(SettingsWidgetsTest, TheColourSlidersKeepTheHueThatAGreyBlackOrWhiteCannotHold)
{
    // Each case: a start colour and slider moves; the hue slider must still show the chosen hue,
    // and the final colour must carry it once saturation and lightness allow a hue again.
    struct Move {
        // The index passed to moveSlider: 0 for hue, 1 for saturation, 2 for lightness.
        int slider;
        int value;
    };
    struct Case {
        const char *name;
        QColor start;
        QList<Move> moves;
        int hue; // shown on the hue slider at the end
        int saturation; // shown on the saturation slider at the end
    };
    // In the last case the colour starts at hue 30 and goes to lightness 0, where RGB black holds
    // neither hue nor saturation. The hue slider then moves to 250, and raising lightness to 50
    // must give hue 250 with the saturation of 50 from the start. Reading the sliders back from
    // the colour after each move would lose both.
    const Case cases[] = {
        { "hue moved on a grey, then saturation raised", QColor(0x9E, 0x9E, 0x9E), { { 0, 200 }, { 1, 80 } }, 200, 80 },
        { "through white and back", QColor::fromHslF(120 / 360.0, 0.6, 0.5), { { 2, 100 }, { 2, 50 } }, 120, 60 },
        { "through black and back", QColor::fromHslF(300 / 360.0, 0.7, 0.4), { { 2, 0 }, { 2, 40 } }, 300, 70 },
        { "hue moved at black", QColor::fromHslF(30 / 360.0, 0.5, 0.5), { { 2, 0 }, { 0, 250 }, { 2, 50 } }, 250, 50 },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        SimpleColorPickerDialog picker(k.start, {});
        const QList<QSlider *> sliders = picker.findChildren<QSlider *>();
        // The indexes below rely on three sliders found in the order hue, saturation, lightness;
        // the assertion stops the test before a wrong index is used.
        ASSERT_EQ(sliders.size(), 3);
        for (const Move &m : k.moves)
            picker.moveSlider(m.slider, m.value);
        EXPECT_EQ(sliders[0]->value(), k.hue);
        EXPECT_EQ(sliders[1]->value(), k.saturation);
        const QColor end = picker.selectedColor().toHsl();
        // hslHue gives -1 for a colour without a hue, so a result that stayed grey fails here. The
        // tolerances allow for rounding between HSL and RGB.
        EXPECT_NEAR(end.hslHue(), k.hue, 1);
        EXPECT_NEAR(end.hslSaturationF() * 100, k.saturation, 1.5);
    }
}

TEST_F(SettingsWidgetsTest, TheWordsPerGroupTileFollowsTheControllerAndThePosterRowNeedsItsService)
{
    StudySettingsController &c = registerController();
    ProgressiveWordsPerGroupWidget tile(c);
    // The link is checked both ways: a change in the controller reaches the tile once events have
    // run, and a click on a choice writes back to the controller at once.
    c.setProgressiveWordsPerGroup(15);
    testsupport::spinEvents(0);
    EXPECT_EQ(tile.selectedValue(), 15);
    EXPECT_EQ(tile.subtitle(), QStringLiteral("每组学习 15 个单词，学完后进入下一组"));
    tile.choice(10)->click();
    EXPECT_EQ(c.progressiveWordsPerGroup(), 10);

    // Built with no poster service registered, the row shows the switch on but disabled, and
    // calling flip directly must change nothing either.
    MarketingPosterToggleWidget missing;
    EXPECT_TRUE(missing.shownValue());
    EXPECT_FALSE(missing.toggle()->isEnabled());
    missing.flip();
    EXPECT_TRUE(missing.shownValue());

    // Both lambdas hold the same shared flag, so the test can see what the row wrote through the
    // setter.
    auto stored = std::make_shared<bool>(false);
    MarketingPosterToggleWidget::PosterSwitch service{[stored] { return *stored; },
                                                      [stored](bool v) -> QCoro::Task<> {
                                                          *stored = v;
                                                          // The co_return makes this lambda a coroutine;
                                                          // without it the body would return no task.
                                                          co_return;
                                                      }};
    MarketingPosterToggleWidget row(service);
    EXPECT_FALSE(row.shownValue());
    EXPECT_TRUE(row.isTagShown());
    // The tag is a small box around its word, not stretched to the row's height.
    row.resize(600, row.height());
    row.show();
    testsupport::spinEvents(0);
    QLabel *tag = nullptr;
    for (QLabel *label : row.findChildren<QLabel *>())
        if (label->text() == QStringLiteral("已关闭"))
            tag = label;
    ASSERT_NE(tag, nullptr);
    // The row was widened, shown and laid out first, as a label has its final height only after
    // layout. A tag stretched by the row would be taller than its size hint.
    EXPECT_LE(tag->height(), tag->sizeHint().height());
    EXPECT_LT(tag->height(), row.height() / 2 + 6);
    row.hide();
    // Empties the toast list so that the comparison below sees only what the flip raises.
    takeToasts();
    row.flip();
    testsupport::spinEvents(0);
    EXPECT_TRUE(*stored);
    EXPECT_TRUE(row.shownValue());
    EXPECT_FALSE(row.isTagShown());
    EXPECT_EQ(takeToasts(), QStringList{QStringLiteral("已开启营销海报显示")});
}

TEST_F(SettingsWidgetsTest, ThePosterSwitchIsStoredAndKeepsPostersOffTheHome)
{
    auto &posters = fw::Container::instance().put<MarketingPosterService>(std::make_unique<MarketingPosterService>());
    MarketingPosterModel poster;
    poster.posterId = QStringLiteral("p1");
    poster.status = QStringLiteral("active");
    posters.currentPoster.set(poster);
    // An active poster is already set, so only the switch, which is off by default, keeps it from
    // showing.
    EXPECT_FALSE(posters.isPosterEnabled()) << "off until the learner turns it on";
    EXPECT_FALSE(posters.shouldShowPoster());

    runTask(posters.setPosterEnabled(true));
    EXPECT_TRUE(sp().getBool(MarketingPosterService::enabledKey));
    EXPECT_TRUE(posters.shouldShowPoster());

    // The app settings row works through the registered service.
    sp().setBool(MarketingPosterService::enabledKey, false);
    // The key was written past the service, so events run before the page is built and its row
    // reads the state.
    testsupport::spinEvents(0);
    SettingsPage page;
    auto *row = page.findChild<MarketingPosterToggleWidget *>();
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->toggle()->isEnabled());
    EXPECT_FALSE(row->shownValue());
    row->flip();
    // flip returns before the change is stored, so the service is waited for first; the row may
    // follow later and gets a wait of its own.
    ASSERT_TRUE(testsupport::waitUntil([&] { return posters.isPosterEnabled(); }));
    // The row hears of the change once the store has committed it.
    EXPECT_TRUE(testsupport::waitUntil([&] { return row->shownValue(); }));
    fw::Container::instance().remove<MarketingPosterService>();
}

namespace {

// The face the first character of `label` is drawn from.
QString faceOfFirstCharacter(const QLabel *label)
{
    // label->font() names only the requested font, while a character it lacks is drawn from a
    // fallback face. Laying the text out again and reading the glyph run gives the face actually
    // used. With no run the result is empty, which fails a check for a name.
    QTextLayout layout(label->text(), label->font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns(0, 1);
    return runs.isEmpty() ? QString() : runs.first().rawFont().familyName();
}

} // namespace

// The engine tiles keep their width and follow one another in a wrapping row, ten pixels apart:
// all four on one line where they fit, two a line in a narrow panel.
TEST_F(SettingsWidgetsTest, TheEngineTilesFollowOneAnotherInAWrappingRow)
{
    struct Case {
        int width;
        QList<int> lines; // the line of each tile
    };
    // Four tiles of 148 with three gaps of 10 need 622 pixels and fit in 800. In 360, two need 306
    // but three would need 464, so the third starts a new line.
    for (const Case &c : { Case{ 800, { 0, 0, 0, 0 } }, Case{ 360, { 0, 0, 1, 1 } } }) {
        SCOPED_TRACE(c.width);
        TtsEngineSelector selector(TtsEngineType::edgeTtsV2, {}, {});
        // heightForWidth is -1 when a widget has no height that depends on its width; 300 is used
        // in that case.
        selector.resize(c.width, selector.heightForWidth(c.width) > 0 ? selector.heightForWidth(c.width) : 300);
        selector.show();
        testsupport::spinEvents(0);
        QList<QRect> placed;
        for (const TtsEngineSelector::Tile &t : TtsEngineSelector::tiles())
            placed << selector.tile(t.engine)->geometry();
        for (int i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i].width(), 148) << i;
            const bool sameLine = i > 0 && c.lines[i] == c.lines[i - 1];
            if (sameLine) {
                EXPECT_EQ(placed[i].top(), placed[i - 1].top()) << i;
                // QRect::right() is left + width - 1, hence the extra -1: a tile from 0 to 147
                // followed by one at 158 gives 158 - 147 - 1 = 10. bottom() works the same way for
                // the gap between lines.
                EXPECT_EQ(placed[i].left() - placed[i - 1].right() - 1, 10) << i;
            } else if (i > 0) {
                EXPECT_EQ(placed[i].top() - placed[i - 1].bottom() - 1, 10) << i;
                EXPECT_EQ(placed[i].left(), placed[0].left()) << i;
            }
        }
    }
}

TEST_F(SettingsWidgetsTest, TheSpeechParameterHeadingDrawsItsSignFromTheEmojiFace)
{
    TtsParameterSelector selector(0.5, 1, 1, 1, {}, {}, {}, {});
    const auto *heading = selector.findChild<QLabel *>(QStringLiteral("ttsParameterHeading"));
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->text().endsWith(QStringLiteral("语音参数")));
    // Needs an installed font whose family name contains Emoji; the face found is printed on
    // failure.
    EXPECT_TRUE(faceOfFirstCharacter(heading).contains(QStringLiteral("Emoji")))
        << faceOfFirstCharacter(heading).toStdString();
}

// A speech test without the speech service says so after its prefix, in the app's own words.
TEST_F(SettingsWidgetsTest, ASpeechTestWithoutTheSpeechServiceSaysWhy)
{
    // startSpeech is not called here, so the card has no speech service to play through.
    HybridTtsSettingsWidget card;
    runTask(card.playTest());
    EXPECT_EQ(takeToasts(), QStringList{ QStringLiteral("语音播放出错：语音服务未初始化") });
    // The failed attempt must also clear the testing state, or the card would go on showing a test
    // in progress.
    EXPECT_FALSE(card.isTesting());
}
