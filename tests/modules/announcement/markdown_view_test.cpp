// Heavy or hostile announcement Markdown stays bounded: parse size, emphasis runs, picture height.
#include "modules/announcement/detail/markdown_bounds.h"
#include "modules/announcement/detail/markdown_view.h"
#include "support/fake_server.h"
#include "support/images.h"
#include "support/run_task.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QTextDocument>

using testsupport::FakeServer;
using testsupport::Response;

namespace {

/// Emphasis marks the parser would still match: those not preceded by a backslash.
int liveMarks(const QString &text)
{
    int live = 0;
    bool escaped = false;
    for (const QChar c : text) {
        if (!escaped && (c == QLatin1Char('*') || c == QLatin1Char('_') || c == QLatin1Char('~')))
            ++live;
        escaped = !escaped && c == QLatin1Char('\\');
    }
    return live;
}

} // namespace

TEST(MarkdownBounds, HeavyInputIsCutAndItsSurplusMarksEscaped)
{
    struct Case {
        const char *what;
        QString input;
    };
    const Case cases[] = {
        { "40 KB of *_", QString(QStringLiteral("*_")).repeated(20000) },
        { "400 KB of *", QString(400000, QLatin1Char('*')) },
        { "marks between words", QString(QStringLiteral("a*b_c~")).repeated(5000) },
        { "backslashes before marks", QString(QStringLiteral("\\\\*")).repeated(5000) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString bounded = MarkdownBounds::apply(c.input);
        EXPECT_LE(liveMarks(bounded), MarkdownBounds::maxEmphasisMarks);
        // Escaping adds one backslash per surplus mark; the text itself is cut to the cap.
        EXPECT_LE(bounded.size(), 2 * MarkdownBounds::maxChars + 1);
        if (!c.input.contains(QLatin1Char('\\'))) {
            QString restored = bounded;
            restored.remove(QLatin1Char('\\'));
            const QString expected = c.input.size() > MarkdownBounds::maxChars
                ? c.input.left(MarkdownBounds::maxChars) + QStringLiteral("…")
                : c.input;
            EXPECT_EQ(restored, expected);
        }
    }

    // Ordinary announcements pass untouched.
    const QString normal = QStringLiteral("# 标题\n\n**加粗** _斜体_ ~~删除~~\n\n- 一\n- 二\n");
    EXPECT_EQ(MarkdownBounds::apply(normal), normal);
    const QString longText(MarkdownBounds::maxChars + 500, QLatin1Char('a'));
    EXPECT_EQ(MarkdownBounds::apply(longText), longText.left(MarkdownBounds::maxChars) + QStringLiteral("…"));
}

TEST(MarkdownBounds, SurplusMarksShowAsThemselves)
{
    QString input = QString(QStringLiteral("**b** ")).repeated(300) + QStringLiteral("*tail*");
    ASSERT_GT(input.count(QLatin1Char('*')), MarkdownBounds::maxEmphasisMarks);
    QTextDocument doc;
    doc.setMarkdown(MarkdownBounds::apply(input), QTextDocument::MarkdownDialectGitHub);
    // The first marks still format; the surplus ones stay in the text as stars.
    EXPECT_TRUE(doc.toPlainText().endsWith(QStringLiteral("*tail*"))) << doc.toPlainText().right(20).toStdString();
    EXPECT_TRUE(doc.toPlainText().startsWith(QStringLiteral("b b")));
}

TEST(MarkdownViewLimits, HeavyContentRendersAndATallPictureIsCapped)
{
    testenv::freshZorvikHome();
    FakeServer server;
    server.on("GET", QStringLiteral("/img/strip.png"), Response::png(testsupport::pngBytes(Qt::red, QSize(1, 30000))));
    const QString strip = server.baseUrl() + QStringLiteral("/img/strip.png");

    MarkdownView view;
    view.resize(600, 400);
    view.setContent(QString(QStringLiteral("*_")).repeated(20000));
    EXPECT_FALSE(view.toPlainText().isEmpty());

    view.setContent(QStringLiteral("![s](") + strip + QStringLiteral(")"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return view.hasImage(strip); }, 10000));
    testsupport::spinEvents(20);
    EXPECT_LE(view.height(), MarkdownView::maxImageHeight + 100);
    EXPECT_GE(view.height(), MarkdownView::maxImageHeight / 2);
}
