// Heavy or hostile announcement Markdown stays bounded: parse size, emphasis runs, picture height.
#include "modules/announcement/detail/markdown_bounds.h"
#include "modules/announcement/detail/markdown_view.h"
#include "support/fake_server.h"
#include "support/images.h"
#include "support/run_task.h"
#include "support/test_env.h"

#include <gtest/gtest.h>


using testsupport::FakeServer;
using testsupport::Response;

TEST(MarkdownBounds, HeavyInputIsCutAndMarkupHeavyTextShownPlain)
{
    struct Case {
        const char *what;
        QString input;
        bool markdown;
    };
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
    EXPECT_LE(view.height(), MarkdownView::maxImageHeight + 100);
    EXPECT_GE(view.height(), MarkdownView::maxImageHeight / 2);
}
