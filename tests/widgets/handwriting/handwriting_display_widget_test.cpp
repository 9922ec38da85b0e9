/*
 * Checks when the handwriting view shows itself, where its font and colour come from, and how tall
 * its wrapped text is. The fixture starts the services on a fresh data root, so a view first meets
 * no stored font. storeFont() then writes the preference that views made afterwards read, while
 * existing views keep the font they had. The last test lays a view out in a real host and renders
 * it to an image, tying the computed line count to what is painted.
 */
#include "design/handwriting_fonts.h"
#include "support/app_harness.h"
#include "support/run_task.h"
#include "utils/sp_service.h"
#include "widgets/handwriting/handwriting_display_widget.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QVBoxLayout>
#include <QtMath>

namespace {

class HandwritingDisplayTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        startServices();
    }
    // Waits for the write and then turns the event loop once, so a view created after this call
    // sees the new family. Views that already exist are not changed by it.
    void storeFont(const QString &family)
    {
        runTask(sp->setString(SimpleHandwritingWidget::fontPreference, family));
        testsupport::spinEvents(0);
    }
};

TEST_F(HandwritingDisplayTest, ShowsOnlyTextWithACyrillicLetterAndThenAllOfIt)
{
    // One matching letter is enough, and the rest of the text is then shown with it. The letters ё
    // (U+0451) and Ё (U+0401) lie outside the continuous а–я and А–Я ranges, so they have cases of
    // their own.
    const std::pair<const char *, bool> cases[] = {
        { "hello", false }, { "12345", false }, { "", false }, { "ё", true }, { "Ё!", true }, { "word ж 42", true },
        { "Привет", true }, { "\u0400", false }, // outside а–я, ё
    };
    for (const auto &[text, shown] : cases) {
        SCOPED_TRACE(text);
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        auto *view = new SimpleHandwritingWidget(QString::fromUtf8(text), 18);
        column->addWidget(view);
        EXPECT_EQ(SimpleHandwritingWidget::_isRerororText(QString::fromUtf8(text)), shown);
        // The host is never shown, so isVisible() would be false for every case. isVisibleTo()
        // tells whether the view would appear once its host did.
        EXPECT_EQ(view->isVisibleTo(&host), shown);
        if (!shown)
            EXPECT_EQ(view->maximumSize(), QSize(0, 0)) << "takes no space";
        else
            EXPECT_EQ(view->text(), QString::fromUtf8(text)) << "shown whole, Latin part included";
    }
}

TEST_F(HandwritingDisplayTest, TheFontComesFromThePreferenceAndTheColourFromTheTheme)
{
    // Created before any font is stored, and kept to the end so that the later preference changes
    // can be checked against it.
    SimpleHandwritingWidget unset(QStringLiteral("мир"), 20);
    EXPECT_EQ(unset.fontFamily(), QStringLiteral("MarckScript"));
    EXPECT_EQ(unset.font().family(), HandwritingFonts::family(QStringLiteral("MarckScript")));
    EXPECT_NEAR(unset.font().letterSpacing(), SimpleHandwritingWidget::letterSpacing, 0.01);
    EXPECT_EQ(unset.textColour(), QColor(0x2D3436));

    // An empty stored family falls back to the default in the same way as a missing one.
    storeFont(QString());
    EXPECT_EQ(SimpleHandwritingWidget(QStringLiteral("мир"), 20).fontFamily(), QStringLiteral("MarckScript"));
    storeFont(QStringLiteral("GreatVibes"));
    SimpleHandwritingWidget vibes(QStringLiteral("мир"), 20);
    EXPECT_EQ(vibes.fontFamily(), QStringLiteral("GreatVibes"));
    EXPECT_EQ(vibes.font().family(), HandwritingFonts::family(QStringLiteral("GreatVibes")));
    EXPECT_EQ(unset.fontFamily(), QStringLiteral("MarckScript")) << "a view on screen keeps its font";

    setDark(true);
    EXPECT_EQ(SimpleHandwritingWidget(QStringLiteral("мир"), 20).textColour(), QColor(Qt::white));
    // A colour passed to the constructor wins over the theme, in dark mode here and in light mode
    // below.
    EXPECT_EQ(SimpleHandwritingWidget(QStringLiteral("мир"), 20, QColor(0x8B0000)).textColour(), QColor(0x8B0000));
    setDark(false);
    EXPECT_EQ(SimpleHandwritingWidget(QStringLiteral("мир"), 20, QColor(0x8B0000)).textColour(), QColor(0x8B0000));
}

TEST_F(HandwritingDisplayTest, WrappedLinesAreSetAtOnePointThreeTimesTheFontSize)
{
    QWidget host;
    host.resize(220, 600);
    auto *column = new QVBoxLayout(&host);
    // Without margins the view gets the host's full 220 px, which is narrow enough for the text to
    // wrap.
    column->setContentsMargins(0, 0, 0, 0);
    auto *view = new SimpleHandwritingWidget(
        QStringLiteral("Мороз и солнце; день чудесный! Ещё ты дремлешь, друг прелестный"), 20, QColor(Qt::black));
    // The top alignment and the stretch below keep the layout from making the view taller than its
    // text, which the exact height check depends on.
    column->addWidget(view, 0, Qt::AlignTop);
    column->addStretch(1);
    host.show();
    testsupport::spinEvents(0);
    // 20 × 1.3 = 26 px per line, so three lines take 78 px.
    EXPECT_DOUBLE_EQ(view->lineStep(), 26);
    const int lines = view->lineCountAt(view->width());
    ASSERT_GE(lines, 3) << "the text wraps at this width";
    EXPECT_EQ(view->height(), qCeil(lines * 26.0));
    // The same view at a width where nothing wraps: the height must follow the width asked about,
    // not the current one.
    EXPECT_EQ(view->heightForWidth(2000), 26) << "on one line";

    // Every band of 26 px holds ink, the last one too: nothing is clipped or left empty.
    QImage ink(view->size(), QImage::Format_ARGB32_Premultiplied);
    ink.fill(Qt::transparent);
    view->render(&ink);
    for (int band = 0; band < lines; ++band) {
        SCOPED_TRACE(band);
        bool inked = false;
        // Band 0 covers pixel rows 0 to 25, band 1 rows 26 to 51, and so on. The scan of a band
        // ends at the first pixel with an alpha above 100.
        for (int y = band * 26; y < (band + 1) * 26 && y < ink.height() && !inked; ++y)
            for (int x = 0; x < ink.width() && !inked; ++x)
                inked = qAlpha(ink.pixel(x, y)) > 100;
        EXPECT_TRUE(inked);
    }
}

} // namespace
