// The input test page: logging of every change, the button, and focus release by a tap.
#include "devpages_fixture.h"

#include "config/routes.h"
#include "modules/dev/test_input_page.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Adds nothing to the shared fixture; the subclass gives these tests their own suite name, and
// DevPagesFixture already supplies the window, navigator and manual clock.
class TestInputPageTest : public DevPagesFixture { };

TEST_F(TestInputPageTest, LogsTheWholeTextOnEveryChange)
{
    TestInputPage *page = open<TestInputPage>(Routes::devTestInput);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->field()->placeholderText(), QStringLiteral("请输入内容"));
    // Created after the page is open, so lines logged while opening cannot end up in the exact
    // list compared below.
    LogCapture log(TestInputPage::logTag);
    page->field()->setFocus();
    // Typed one key at a time, past the logger's per-tag window each time.
    const QString typed[] = { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("д"), QStringLiteral("中"),
        QStringLiteral("🙂") };
    for (const QString &key : typed) {
        clock->clock.advance(300);
        // insert() puts the text at the cursor and signals one change per call, so five keys give
        // five lines, the third being "abд". The emoji is two UTF-16 units but goes in whole,
        // which is why it adds one line and not two.
        page->field()->insert(key);
    }
    EXPECT_EQ(log.messages(),
        (QStringList{ QStringLiteral("输入内容：a"), QStringLiteral("输入内容：ab"), QStringLiteral("输入内容：abд"),
            QStringLiteral("输入内容：abд中"), QStringLiteral("输入内容：abд中🙂") }));

    clock->clock.advance(300);
    QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    EXPECT_EQ(log.messages().last(), QStringLiteral("提交按钮被点击"));
    EXPECT_EQ(page->field()->text(), QStringLiteral("abд中🙂"));
}

TEST_F(TestInputPageTest, ATapOnTheEmptyAreaTakesTheFocusFromTheField)
{
    TestInputPage *page = open<TestInputPage>(Routes::devTestInput);
    ASSERT_NE(page, nullptr);
    window->activateWindow();
    page->field()->setFocus();
    // Focus arrives through the event loop once the window is active. Without this wait the final
    // check could pass simply because the field had never been focused.
    ASSERT_TRUE(testsupport::waitUntil([page] { return page->field()->hasFocus(); }, 2000));
    render(QStringLiteral("test_input_page"));
    // Well below the button.
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(page->width() / 2, page->height() - 40));
    EXPECT_FALSE(page->field()->hasFocus());
}

} // namespace
