// The app's typefaces: stress marks sit on their vowel, Chinese keeps its face, and every font
// the design floor hands out follows the one text scale.
#include "design/app_font.h"
#include "design/app_theme.h"
#include "design/design_scheme.h"
#include "design/theme_watch.h"
#include "design_fixture.h"
#include "support/stress_probe.h"
#include "widgets/outside_text.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QLabel>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

namespace {

constexpr QSize kStressCanvas(480, 120);

QImage renderStressLabel(const QString &text, const QFont &font, Qt::TextFormat format)
{
    QLabel label;
    if (format == Qt::RichText) // the app's own markup, as a label that writes it says
        OutsideText::useAppMarkup(&label);
    label.setTextFormat(format);
    label.setText(format == Qt::RichText ? QStringLiteral("<span>%1</span>").arg(text) : text);
    label.setFont(font);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label.setPalette(palette);
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.setContentsMargins(10, 30, 10, 10);
    label.resize(kStressCanvas);
    QImage image(kStressCanvas, QImage::Format_ARGB32);
    image.fill(Qt::white);
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QString familyOfFirstRun(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.isEmpty() ? QString() : runs.first().rawFont().familyName();
}

} // namespace

TEST(AppFontStress, TheMarkLandsOnTheStressedVowel)
{
    QFont appAt32 = QApplication::font();
    appAt32.setPixelSize(32);
    const AppTheme theme = AppTheme::build(false, QColor(Qt::blue), QColor(Qt::red));
    struct Case {
        const char *what;
        QFont font;
        Qt::TextFormat format;
    };
    const Case cases[] = {
        { "plain label, application font", appAt32, Qt::PlainText },
        { "rich label, application font", appAt32, Qt::RichText },
        { "plain label, design font", AppFont::font(32), Qt::PlainText },
        { "rich label, token text style", theme.font(AppTextStyle::displayLarge), Qt::RichText },
    };
    ASSERT_EQ(theme.font(AppTextStyle::displayLarge).pixelSize(), 32);
    for (const Case &c : cases) {
        for (const QString &word : { QStringLiteral("при\u0301вет"), QStringLiteral("спаси\u0301бо") }) {
            SCOPED_TRACE(std::string(c.what) + " / " + word.toStdString());
            const auto render = [&c](const QString &text) { return renderStressLabel(text, c.font, c.format); };
            const testsupport::StressProbe probe = testsupport::StressProbe::measure(render, word);
            EXPECT_GT(probe.markPixels, 0) << "no mark ink above the vowel";
            EXPECT_TRUE(probe.markOnVowel()) << "vowel columns " << probe.vowel.left << ".." << probe.vowel.right
                                             << ", mark columns " << probe.mark.left << ".." << probe.mark.right;
        }
    }
}

TEST(AppFontStress, CyrillicAndChineseEachGetTheirFace)
{
    const QFont font = AppFont::font(20);
    EXPECT_EQ(font.families().value(0), QStringLiteral("Noto Sans"));
    EXPECT_EQ(familyOfFirstRun(QStringLiteral("при\u0301вет"), font), QStringLiteral("Noto Sans"));
    EXPECT_EQ(familyOfFirstRun(QStringLiteral("你好"), font), QStringLiteral("Noto Sans CJK SC"));
    EXPECT_EQ(QApplication::font().families(), AppFont::families());
    EXPECT_EQ(AppTheme::fontFamilies(), AppFont::families());
}

namespace {

/// Pixels of `text` drawn alone in `font` with a black pen that are not black: a text face draws
/// in the pen, a colour face in its own colours.
int appFontPixelsOffThePen(const QString &text, const QFont &font)
{
    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(image.rect(), Qt::AlignCenter, text);
    p.end();
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.alpha() > 128 && c.lightness() > 60 ? 1 : 0;
        }
    }
    return n;
}

} // namespace

// A lone emoji takes a colour face where one is installed (the machine's setup installs Noto's);
// else the app's text faces, never a face outside the app's list.
TEST(AppFontEmoji, ColourFaceFirstThenTheAppsFaces)
{
    const QStringList emoji = AppFont::emojiFamilies();
    ASSERT_GT(emoji.size(), AppFont::families().size());
    EXPECT_EQ(emoji.first(), QStringLiteral("Noto Color Emoji"));
    EXPECT_EQ(emoji.mid(emoji.size() - AppFont::families().size()), AppFont::families());
    EXPECT_EQ(AppFont::emojiFont(24).pixelSize(), 24);

    // The snowflake of the winter greetings is in a text face too, in plain ink.
    const QString snow = QStringLiteral("❄\uFE0F");
    EXPECT_EQ(appFontPixelsOffThePen(snow, AppFont::font(64)), 0) << "a text face draws in the pen";
    if (!QFontDatabase::families().contains(QStringLiteral("Noto Color Emoji")))
        GTEST_SKIP() << "no colour emoji face installed";
    EXPECT_EQ(QFontInfo(AppFont::emojiFont(64)).family(), QStringLiteral("Noto Color Emoji"));
    for (const QString &e : { snow, QStringLiteral("⛄"), QStringLiteral("🎄"), QStringLiteral("👨\u200D🏫") }) {
        SCOPED_TRACE(e.toStdString());
        EXPECT_GT(appFontPixelsOffThePen(e, AppFont::emojiFont(64)), 100);
    }
}

// The first installed family of a list, skipping missing ones, in the list's order; none
// installed gives an empty text, so a caller keeps its whole list.
TEST(AppFontInstalled, TheFirstInstalledFamilyOfTheList)
{
    const QStringList installed = QFontDatabase::families();
    ASSERT_GE(installed.size(), 2);
    const QString one = installed.first();
    const QString other = installed.last();
    const QString missing = QStringLiteral("No Such Face 7f3e");
    ASSERT_FALSE(installed.contains(missing, Qt::CaseInsensitive));
    const struct {
        QStringList families;
        QString expected;
    } cases[] = {
        { { one, other }, one },
        { { other, one }, other },
        { { missing, QStringLiteral("Also Missing Face"), other }, other },
        { { one.toUpper(), other }, one.toUpper() },
        { { missing }, QString() },
        { {}, QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.families.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(AppFont::firstInstalledFamily(c.families), c.expected);
    }
}

using AppFontScale = DesignFixture;

// One scale, pushed by the registered font size service, sizes the application font, the design
// fonts and widgets with sizes of their own; withdrawing the service puts everything back.
TEST_F(AppFontScale, EveryFontFollowsTheServiceScale)
{
    QLabel own;
    AppFont::setScaledFont(&own, 20, QFont::Bold);
    QLabel inherits;
    int notified = 0;
    ThemeWatch::onTextScaleChanged(&inherits, [&notified] { ++notified; });
    ASSERT_EQ(own.font().pixelSize(), 20);
    ASSERT_EQ(QApplication::font().pixelSize(), 14);

    auto &fonts = fw::Container::instance().put<FontSizeService>(std::make_unique<FontSizeService>());
    testsupport::spinEvents(0);
    runTask(fonts.setFontSizeValue(1.6));
    EXPECT_DOUBLE_EQ(DesignScheme::fontScale(), 1.6);
    EXPECT_EQ(QApplication::font().pixelSize(), 22);
    EXPECT_EQ(inherits.font().pixelSize(), 22);
    EXPECT_EQ(AppFont::font(20).pixelSize(), 32);
    EXPECT_EQ(own.font().pixelSize(), 32);
    EXPECT_EQ(own.font().weight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(FontSizeService::scaled(10), 16);
    EXPECT_EQ(notified, 1);

    // Changes never compound: each size is the base size times the scale in use.
    runTask(fonts.setFontSizeValue(0.75));
    runTask(fonts.setFontSizeValue(1.6));
    EXPECT_EQ(QApplication::font().pixelSize(), 22);
    EXPECT_EQ(own.font().pixelSize(), 32);

    // A font set again by its widget keeps following the scale from its new size.
    AppFont::setScaledFont(&own, 10);
    EXPECT_EQ(own.font().pixelSize(), 16);

    fw::Container::instance().remove<FontSizeService>({}, true);
    EXPECT_DOUBLE_EQ(DesignScheme::fontScale(), 1.0);
    EXPECT_EQ(QApplication::font().pixelSize(), 14);
    EXPECT_EQ(own.font().pixelSize(), 10);
}

// A font a widget was given at a size of its own, however it was made (the app's font at the scale
// in use, a fixed size), follows every later scale change while the widget shows, without drift
// over changes and without being scaled again by a listener that sets it at the new scale.
TEST_F(AppFontScale, AFontSetAtTheScaleInUseFollowsLaterChanges)
{
    auto &fonts = fw::Container::instance().put<FontSizeService>(std::make_unique<FontSizeService>());
    testsupport::spinEvents(0);
    QWidget page;
    auto *field = new QLabel(QStringLiteral("搜索文章..."), &page);
    field->setFont(AppFont::font(15));
    auto *fixed = new QLabel(QStringLiteral("选择词书"), &page);
    QFont sixteen = fixed->font();
    sixteen.setPixelSize(16);
    fixed->setFont(sixteen);
    auto *rebuilt = new QLabel(QStringLiteral("重试"), &page);
    rebuilt->setFont(AppFont::font(13));
    ThemeWatch::onTextScaleChanged(rebuilt, [rebuilt] { rebuilt->setFont(AppFont::font(13)); });
    auto *inside = new QLabel(QStringLiteral("子"), field);
    page.show();

    runTask(fonts.setFontSizeValue(1.6));
    EXPECT_EQ(field->font().pixelSize(), 24);
    EXPECT_EQ(fixed->font().pixelSize(), 26);
    EXPECT_EQ(rebuilt->font().pixelSize(), 21);
    EXPECT_EQ(inside->font().pixelSize(), 24) << "a child takes its parent's font";

    // Built at the larger step, then back: the size the code gave is taken as made at that step.
    auto *late = new QLabel(QStringLiteral("输入验证码"), &page);
    late->setFont(AppFont::font(15));
    ASSERT_EQ(late->font().pixelSize(), 24);

    for (const qreal step : { 0.75, 1.15, 1.6, 1.0 })
        runTask(fonts.setFontSizeValue(step));
    EXPECT_EQ(field->font().pixelSize(), 15);
    EXPECT_EQ(fixed->font().pixelSize(), 16);
    EXPECT_EQ(rebuilt->font().pixelSize(), 13);
    EXPECT_EQ(late->font().pixelSize(), 15);
}
