// Heavy or hostile announcement Markdown stays bounded: parse size, emphasis runs, picture height.
#include "design/design_scheme.h"
#include "modules/announcement/detail/markdown_bounds.h"
#include "modules/announcement/detail/markdown_view.h"
#include "support/fake_server.h"
#include "support/images.h"
#include "support/run_task.h"
#include "support/stress_probe.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

using testsupport::FakeServer;
using testsupport::Response;

// Input goes through two rules: text longer than maxChars is cut, and text with more than
// maxMarkupChars markup characters is flagged to be shown plain. The last two cases pin the second
// limit exactly, with the limit itself still counting as Markdown.
TEST(MarkdownBounds, HeavyInputIsCutAndMarkupHeavyTextShownPlain)
{
    struct Case {
        const char *what;
        QString input;
        // Whether the text should still be rendered as Markdown.
        bool markdown;
    };
    // Long text with little markup: each repeat has four asterisks among ordinary words, so length
    // alone must not turn formatting off.
    const QString prose = QString(QStringLiteral("普通的公告文字，包含标点。Some **bold** text. ")).repeated(400);
    const Case cases[] = {
        {"40 KB of *_", QString(QStringLiteral("*_")).repeated(20000), false},
        {"400 KB of *", QString(400000, QLatin1Char('*')), false},
        {"marks between words", QString(QStringLiteral("a*b_c~")).repeated(5000), false},
        {"escapes", QString(QStringLiteral("\\*")).repeated(5000), false},
        {"links", QString(QStringLiteral("[a](b)")).repeated(1500), false},
        {"long prose with some formatting", prose, true},
        {"markup at the limit", QString(MarkdownBounds::maxMarkupChars, QLatin1Char('*')), true},
        {"one mark past it", QString(MarkdownBounds::maxMarkupChars + 1, QLatin1Char('*')), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const MarkdownBounds::Prepared prepared = MarkdownBounds::apply(c.input);
        EXPECT_EQ(prepared.markdown, c.markdown);
        // The ellipsis is added after the cut, so a shortened text is one character longer than
        // maxChars. Text of exactly maxChars is left as it is.
        const QString expected = c.input.size() > MarkdownBounds::maxChars
            ? c.input.left(MarkdownBounds::maxChars) + QStringLiteral("…")
            : c.input;
        EXPECT_EQ(prepared.text, expected);
    }
    const QString normal = QStringLiteral("# 标题\n\n**加粗** _斜体_ ~~删除~~\n\n- 一\n- 二\n");
    EXPECT_TRUE(MarkdownBounds::apply(normal).markdown);
    EXPECT_EQ(MarkdownBounds::apply(normal).text, normal);
}

TEST(MarkdownViewLimits, HeavyContentRendersAndATallPictureIsCapped)
{
    testenv::freshZorvikHome();
    FakeServer server;
    // One pixel wide and 30000 high, so the picture is far too tall even when it isn't scaled up.
    server.on("GET", QStringLiteral("/img/strip.png"), Response::png(testsupport::pngBytes(Qt::red, QSize(1, 30000))));
    const QString strip = server.baseUrl() + QStringLiteral("/img/strip.png");

    MarkdownView view;
    view.resize(600, 400);
    // Too much markup shows as the text it is; a normal body keeps its formatting.
    view.setContent(QString(QStringLiteral("**b** ")).repeated(600));
    EXPECT_TRUE(view.toPlainText().startsWith(QStringLiteral("**b** **b**")));
    view.setContent(QString(QStringLiteral("**b** ")).repeated(300));
    EXPECT_TRUE(view.toPlainText().startsWith(QStringLiteral("b b")));

    view.setContent(QStringLiteral("![s](") + strip + QStringLiteral(")"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return view.hasImage(strip); }, 10000));
    testsupport::spinEvents(20);
    // The extra 100 leaves room for the space around the picture. The lower bound rules out a view
    // that stays small because the picture was never laid out.
    EXPECT_LE(view.height(), MarkdownView::maxImageHeight + 100);
    EXPECT_GE(view.height(), MarkdownView::maxImageHeight / 2);
}

// Announcement bodies show stressed words too: the mark sits on its vowel in the Markdown view.
TEST(MarkdownViewStress, TheMarkLandsOnTheStressedVowel)
{
    // Twice the text scale puts the 16 px body at 32 px.
    struct ScaleGuard {
        // The guard's own address is the key for both calls, and the destructor takes the scale
        // back however the test ends, so later tests see the normal size.
        ScaleGuard() { DesignScheme::setFontScale(this, 2.0); }
        ~ScaleGuard() { DesignScheme::clearFontScale(this); }
    } scale;
    const QSize canvas(480, 160);
    // The probe gets a function and not a finished image, so it can draw texts of its own
    // choosing. The fixed canvas keeps those images comparable by column.
    const auto render = [canvas](const QString &text) {
        MarkdownView view;
        view.setContent(text);
        view.resize(canvas);
        QImage image(canvas, QImage::Format_ARGB32);
        // A new QImage has undefined contents, and DrawChildren alone doesn't paint the widget's
        // background, so without this fill stray pixels could count as ink.
        image.fill(Qt::white);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    // The combining acute accent U+0301 follows its vowel in the string, so in both words the mark
    // belongs above the letter "и".
    for (const QString &word : {QStringLiteral("при\u0301вет"), QStringLiteral("спаси\u0301бо")}) {
        SCOPED_TRACE(word.toStdString());
        const testsupport::StressProbe probe = testsupport::StressProbe::measure(render, word);
        // Comparing columns means little without any ink, so the mark's presence is checked first.
        EXPECT_GT(probe.markPixels, 0) << "no mark ink above the vowel";
        EXPECT_TRUE(probe.markOnVowel()) << "vowel columns " << probe.vowel.left << ".." << probe.vowel.right
                                         << ", mark columns " << probe.mark.left << ".." << probe.mark.right;
    }
}
