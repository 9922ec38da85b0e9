// The log viewer: what it shows for good, empty and unreadable files, and its scroll buttons.
#include "devpages_fixture.h"

#include "config/routes.h"
#include "modules/dev/dev_log_page.h"
#include "modules/dev/views/scroll_fab.h"
#include "widgets/custom_loading.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace {

class DevLogPageTest : public DevPagesFixture {
protected:
    // The file is closed when it goes out of scope on return, so the bytes are on disk before a
    // page opens the path.
    QString writeLog(const QString &name, const QByteArray &bytes) const
    {
        const QString path = home + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Opens the viewer with the path as route argument and waits until reading has ended, so
    // callers can check the content at once. It returns null when the page did not open, which
    // callers have to assert on before using it.
    DevLogPage *openLog(const QString &path)
    {
        DevLogPage *page = open<DevLogPage>(Routes::devLog, path);
        EXPECT_NE(page, nullptr);
        if (page) {
            EXPECT_TRUE(pump([page] { return !page->isReading(); }));
        }
        return page;
    }
    static QByteArray longLog(int lines)
    {
        QByteArray out;
        for (int i = 1; i <= lines; ++i)
            out += QStringLiteral("05-01 08:%1 [HttpUtils] 第 %2 行 响应拦截 接口url: /api/x\n")
                       .arg(i % 60)
                       .arg(i)
                       .toUtf8();
        return out;
    }
};

TEST_F(DevLogPageTest, ShowsTheFileAsItIsOrNullWhenItCannotBeRead)
{
    // The table relies on the difference between a null and an empty byte array: QByteArray("")
    // writes a file of no bytes, QByteArray() writes none.
    struct FileCase {
        const char *what;
        QByteArray bytes; ///< null: no file
        QString shown;
    };
    // An empty file shows as empty text, while undecodable bytes and a missing file both show the
    // word null. The e followed by a combining accent checks that the text is not normalised into
    // one character.
    const FileCase cases[] = {
        { "mixed scripts", QStringLiteral("启动 Привет 🙂 e\u0301\n第二行").toUtf8(),
            QStringLiteral("启动 Привет 🙂 e\u0301\n第二行") },
        { "empty", QByteArray(""), QString() },
        { "not utf-8", QByteArray("ok \xff\xfe broken", 13), QStringLiteral("null") },
        { "missing", QByteArray(), QStringLiteral("null") },
    };
    for (const FileCase &c : cases) {
        const QString path = home + QStringLiteral("/case.log");
        // All cases share one path, so the file of the case before has to go, or the missing case
        // would read it.
        QFile::remove(path);
        if (!c.bytes.isNull())
            writeLog(QStringLiteral("case.log"), c.bytes);
        DevLogPage *page = openLog(path);
        ASSERT_NE(page, nullptr) << c.what;
        EXPECT_EQ(page->content(), c.shown) << c.what;
        EXPECT_TRUE(page->textView()->isVisible()) << c.what;
        EXPECT_FALSE(page->loading()->loadingVisible()) << c.what;
        EXPECT_TRUE(page->textView()->isReadOnly()) << c.what;
        // Going back to the blank page makes the next case open a new viewer.
        ASSERT_TRUE(nav().back());
        pump([] { return nav().currentName() == QStringLiteral("/blank"); });
    }
}

TEST_F(DevLogPageTest, TheQueryParameterNamesTheFileToo)
{
    // This test passes the path inside the route instead of as an argument, so it is
    // percent-encoded to keep its special characters from being read as part of the query.
    const QString path = writeLog(QStringLiteral("q.log"), "from the query\n");
    fw::fireAndForget(nav().toNamed(Routes::devLog + QStringLiteral("?filePath=")
                          + QString::fromLatin1(QUrl::toPercentEncoding(path))),
        QStringLiteral("test open"));
    ASSERT_TRUE(pump([] { return qobject_cast<DevLogPage *>(nav().currentPage()) != nullptr; }));
    auto *page = qobject_cast<DevLogPage *>(nav().currentPage());
    EXPECT_EQ(page->filePath(), path);
    ASSERT_TRUE(pump([page] { return !page->isReading(); }));
    EXPECT_EQ(page->content(), QStringLiteral("from the query\n"));
}

TEST_F(DevLogPageTest, ScrollButtonsReachTheEndAndTheTop)
{
    // 3000 lines are far more than the view can hold, which gives the scroll bar a range to move
    // in.
    DevLogPage *page = openLog(writeLog(QStringLiteral("long.log"), longLog(3000)));
    ASSERT_NE(page, nullptr);
    render(QStringLiteral("dev_log_page"));
    QScrollBar *bar = page->textView()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(page->topButton()->toolTip(), QStringLiteral("滚动到顶部"));
    EXPECT_EQ(page->bottomButton()->toolTip(), QStringLiteral("滚动到底部"));
    // The upper button sits 12 above the lower, which is 16 above the bottom edge.
    EXPECT_EQ(page->bottomButton()->geometry().bottom() + 1, page->height() - 16);
    // QRect::bottom() is the last row inside the rectangle, hence the added 1. A button at y 100
    // with height 40 has its bottom at 139, its edge at 140, and the lower button must start at
    // 152.
    EXPECT_EQ(page->topButton()->geometry().bottom() + 1 + 12, page->bottomButton()->y());

    QTest::mouseClick(page->bottomButton(), Qt::LeftButton);
    EXPECT_LT(bar->value(), bar->maximum()); // animated, not a jump
    ASSERT_TRUE(testsupport::waitUntil([bar] { return bar->value() == bar->maximum(); }, 2000));
    render(QStringLiteral("dev_log_page_end"));
    QTest::mouseClick(page->topButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([bar] { return bar->value() == 0; }, 2000));
}

TEST_F(DevLogPageTest, AShortTextStaysWhereItIs)
{
    DevLogPage *page = openLog(writeLog(QStringLiteral("short.log"), "one line\n"));
    ASSERT_NE(page, nullptr);
    QScrollBar *bar = page->textView()->verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 0);
    QTest::mouseClick(page->bottomButton(), Qt::LeftButton);
    // The wait gives a scroll animation time to move the bar, so the check doesn't pass merely by
    // looking too early.
    testsupport::spinEvents(350);
    EXPECT_EQ(bar->value(), 0);
}

} // namespace
