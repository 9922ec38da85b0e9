/*
 * Checks the font size setting from its table of named scales up to the application font. A stored
 * or chosen factor is clamped to the range from 0.75 to 1.6, applied to the unscaled font, written
 * back to the preferences and logged under the nearest named scale. The tests seed the
 * preferences, start the service, wait for its load line and then compare all of these. Because
 * the application font is shared by the whole process, each test puts the scale back at its end.
 */
#include "design/design_fixture.h"

#include "design/theme_watch.h"
#include "framework/clock.h"
#include "support/log_capture.h"

#include <QFont>
#include <QFontInfo>
#include <QLabel>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace {

class FontSize : public DesignFixture {
protected:
    void SetUp() override
    {
        DesignFixture::SetUp();
        // Read before a service exists, so that the expected sizes are calculated from the
        // unscaled font.
        basePixelSize = QApplication::font().pixelSize();
        log.emplace();
    }
    void TearDown() override
    {
        log.reset();
        later();
        // The scaled application font would otherwise leak into later tests. It has to happen
        // while the service is still registered, and a test that did not start one has nothing to
        // restore.
        if (FontSizeService *service = FontSizeService::to())
            runTask(service->setFontSizeValue(1.0));
        DesignFixture::TearDown();
    }

    // Seed the preferences before calling this, since the stored scale is read during the start.
    // The log capture must exist by then, because the wait depends on it.
    FontSizeService &startFontSize()
    {
        auto &service = fw::Container::instance().put<FontSizeService>(std::make_unique<FontSizeService>());
        // The load runs without being awaited and ends with its log line once its store write
        // has committed (one turn later); wait for it so later lines are not throttled by it.
        EXPECT_TRUE(testsupport::waitUntil(
            [this] { return !log->messages(QStringLiteral("FontSizeService")).isEmpty(); }, 2000));
        return service;
    }

    // Compares whole messages, so the expected text must include the factor as it is printed, such
    // as 1.25x.
    bool logged(const QString &message) const
    {
        return log->messages(QStringLiteral("FontSizeService")).contains(message);
    }

    // Log lines of one tag closer than 250 ms apart are dropped: tests step time between them.
    void later() { clock.clock.advance(300); }

    fw::ScopedManualClock clock;
    int basePixelSize = 0;
    // Optional so that capturing can begin after the base setup and stop before the teardown
    // changes the scale.
    std::optional<LogCapture> log;
};

TEST(FontSizeScaleTable, NearestNamedScaleWithTiesToTheSmaller)
{
    // Ties go down: 1.075 lies midway between 1.0 and 1.15 and gives standard, 1.25 between 1.15
    // and 1.35 gives large. 0.96 is 0.04 from 1.0 but 0.06 from 0.9, so it is standard. Values
    // beyond the table take its last entry, and NaN, which is not near anything, gives standard.
    const struct {
        qreal x;
        FontSizeScale::Value expected;
    } cases[] = {
        {1.0, FontSizeScale::standard},     {1.075, FontSizeScale::standard},  {1.25, FontSizeScale::large},
        {0.5, FontSizeScale::extraSmall},   {0.825, FontSizeScale::extraSmall}, {0.96, FontSizeScale::standard},
        {1.36, FontSizeScale::extraLarge},  {5.0, FontSizeScale::huge},         {1.5, FontSizeScale::huge},
        {std::numeric_limits<qreal>::quiet_NaN(), FontSizeScale::standard},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FontSizeScale::fromScale(c.x).value(), c.expected) << c.x;
}

TEST(FontSizeScaleTable, ScalesLabelsAndTextForms)
{
    const struct {
        qreal scale;
        const char *label;
        const char *text;
    } rows[] = {
        {0.75, "极小", "FontSizeScale.extraSmall"}, {0.9, "小", "FontSizeScale.small"},
        {1.0, "标准", "FontSizeScale.standard"},    {1.15, "大", "FontSizeScale.large"},
        {1.35, "超大", "FontSizeScale.extraLarge"}, {1.6, "非常大", "FontSizeScale.huge"},
    };
    const QList<FontSizeScale> values = FontSizeScale::values();
    // Stops here on a wrong count, as the loop indexes both lists up to six.
    ASSERT_EQ(values.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(values[i].scale(), rows[i].scale);
        EXPECT_EQ(values[i].label(), QString::fromUtf8(rows[i].label));
        EXPECT_EQ(values[i].toString(), QString::fromUtf8(rows[i].text));
        // Each named factor must map back to its own entry, so saving and reloading a named size
        // does not shift it.
        EXPECT_EQ(FontSizeScale::fromScale(rows[i].scale), values[i]);
    }
}

struct FontSizeServiceTestLoadCase {
    const char *name;
    // Runs before the service is created and puts the preferences into the state to be loaded.
    std::function<void(SpService &)> stored;
    qreal scale;
    FontSizeScale::Value named;
    // The load also repairs the store: a value out of range or of the wrong kind is overwritten
    // with the one applied.
    qreal storedAfter;
    const char *logLine;
};

class FontSizeLoad : public FontSize, public ::testing::WithParamInterface<FontSizeServiceTestLoadCase> { };

TEST_P(FontSizeLoad, ClampsRepairsAndApplies)
{
    const FontSizeServiceTestLoadCase &c = GetParam();
    c.stored(prefs());
    FontSizeService &service = startFontSize();
    EXPECT_DOUBLE_EQ(service.currentScale(), c.scale);
    EXPECT_EQ(service.currentFontSizeScale().value(), c.named);
    // The fallback of -1 lies outside the valid range, so a value that was not written cannot pass
    // for a stored scale.
    EXPECT_DOUBLE_EQ(prefs().getDouble("app_font_size_scale", -1), c.storedAfter);
    EXPECT_EQ(QApplication::font().pixelSize(), qRound(basePixelSize * c.scale));
    EXPECT_TRUE(logged(QString::fromUtf8(c.logLine))) << c.logLine;
}

// 2.0 is clamped to 1.6 and 0.3 to 0.75, in the store as well. 1.2 is in range and stays 1.2,
// while its name is the nearest entry, 1.15. Text falls back to 1.0, but a whole number is
// accepted as a scale, so an integer 2 is clamped to 1.6 like 2.0.
INSTANTIATE_TEST_SUITE_P(Cases, FontSizeLoad,
    ::testing::Values(FontSizeServiceTestLoadCase{ "Absent", [](SpService &) {}, 1.0, FontSizeScale::standard, 1.0,
                          "加载字体大小设置: 标准 (1.0x)" },
        FontSizeServiceTestLoadCase{ "TooLarge",
            [](SpService &sp) { runTask(sp.setDouble("app_font_size_scale", 2.0)); }, 1.6, FontSizeScale::huge, 1.6,
            "加载字体大小设置: 非常大 (1.6x)" },
        FontSizeServiceTestLoadCase{ "TooSmall",
            [](SpService &sp) { runTask(sp.setDouble("app_font_size_scale", 0.3)); }, 0.75, FontSizeScale::extraSmall,
            0.75, "加载字体大小设置: 极小 (0.75x)" },
        FontSizeServiceTestLoadCase{ "InRangeKept",
            [](SpService &sp) { runTask(sp.setDouble("app_font_size_scale", 1.2)); }, 1.2, FontSizeScale::large, 1.2,
            "加载字体大小设置: 大 (1.2x)" },
        FontSizeServiceTestLoadCase{ "TextIsTheWrongKind",
            [](SpService &sp) { runTask(sp.setString("app_font_size_scale", "big")); }, 1.0, FontSizeScale::standard,
            1.0, "加载字体大小设置: 标准 (1.0x)" },
        FontSizeServiceTestLoadCase{ "WholeNumberIsAScale",
            [](SpService &sp) { runTask(sp.setInt("app_font_size_scale", 2)); }, 1.6, FontSizeScale::huge, 1.6,
            "加载字体大小设置: 非常大 (1.6x)" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FontSize, SetValueClampsStoresAndRescalesTheApp)
{
    FontSizeService &service = startFontSize();
    QObject context;
    int watched = 0;
    ThemeWatch::onTextScaleChanged(&context, [&] { ++watched; });

    later();
    // Clamped to the smallest scale before anything else happens, so the property, the store and
    // the font all see 0.75.
    runTask(service.setFontSizeValue(0.5));
    EXPECT_DOUBLE_EQ(service.currentScale(), 0.75);
    EXPECT_EQ(service.currentFontSizeScale().value(), FontSizeScale::extraSmall);
    EXPECT_DOUBLE_EQ(prefs().getDouble("app_font_size_scale", -1), 0.75);
    QLabel label("中文"); // a widget without a font of its own takes the scaled one
    EXPECT_EQ(label.font().pixelSize(), qRound(basePixelSize * 0.75));
    EXPECT_TRUE(logged("设置字体大小: 极小 (0.75x)"));

    later();
    // The factor need not be a named one: 1.25 is applied as it is, and only the name and label
    // are rounded to the 1.15 entry.
    runTask(service.setFontSizeValue(1.25));
    EXPECT_EQ(service.currentFontSizeScale().value(), FontSizeScale::large);
    EXPECT_EQ(QApplication::font().pixelSize(), qRound(basePixelSize * 1.25));
    EXPECT_DOUBLE_EQ(FontSizeService::scaled(20), 25);
    // Theme text styles scale too; their family list lands on the installed Latin/Cyrillic face
    // and keeps the CJK face for Chinese.
    const QFont body = AppTheme::build(false, Qt::blue, Qt::cyan).font(AppTextStyle::bodyLarge);
    // 20 pixels at a factor of 1.25 means that this style has 16 unscaled.
    EXPECT_EQ(body.pixelSize(), 20);
    // QFontInfo reports the face that was really matched, whereas the family list below only shows
    // what was requested.
    EXPECT_EQ(QFontInfo(body).family(), QStringLiteral("Noto Sans"));
    EXPECT_TRUE(body.families().contains(QStringLiteral("Noto Sans CJK SC")));
    EXPECT_TRUE(logged("设置字体大小: 大 (1.25x)"));
    // One notification for each of the two changes so far, so neither call may announce twice.
    EXPECT_EQ(watched, 2);

    // Scales apply to the unscaled font: going back gives the original size exactly.
    runTask(service.setFontSizeValue(1.0));
    EXPECT_EQ(QApplication::font().pixelSize(), basePixelSize);
    // Clamping by comparison alone would let NaN through, and it would then spoil every size
    // calculated from it.
    runTask(service.setFontSizeValue(std::numeric_limits<qreal>::quiet_NaN()));
    EXPECT_DOUBLE_EQ(service.currentScale(), 1.0);
}

TEST_F(FontSize, ScaledIsIdentityWithoutAService)
{
    // Guards the premise: a service left over from another test would make the next check pass or
    // fail for the wrong reason.
    ASSERT_EQ(FontSizeService::to(), nullptr);
    // With no service registered the size comes back unchanged, so code that scales its sizes also
    // works before start-up.
    EXPECT_DOUBLE_EQ(FontSizeService::scaled(18), 18);
}

} // namespace
