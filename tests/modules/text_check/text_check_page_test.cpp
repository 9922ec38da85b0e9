/*
 * Opens the text check page through its entry in the app's route table and uses it as a learner
 * would: fill the field, click the button, wait for the controller, then read the widgets. The
 * scripted answer determines the cards, and many of the expectations read label texts or object
 * names, so renaming either breaks tests here. The tests also cover the layout switch, the button
 * while a check runs and an answer that arrives after the page has gone. Several states are saved
 * as screenshots along the way.
 */
#include "modules/text_check/text_tools_fixture.h"

#include "app_pages.h"
#include "config/routes.h"
#include "design/palette.h"
#include "modules/text_check/text_check_controller.h"
#include "modules/text_check/text_check_page.h"
#include "modules/text_check/widgets/text_check_cards.h"
#include "support/http_answers.h"
#include "support/toasts.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <vector>

namespace {

using testsupport::Response;

const QString kTcpPath = QStringLiteral("/api/text-check/check");

// Without a type the errorType key is missing from the entry, which the page has to read as
// grammar.
Json tcpError(const QString &wrong, const QString &right, const std::optional<QString> &type, int position)
{
    Json e = Json::object({ { "position", position }, { "errorText", toStdString(wrong) },
        { "correction", toStdString(right) }, { "description", "动词 учиться 不直接支配宾格，应使用 учить。" } });
    if (type)
        e["errorType"] = toStdString(*type);
    return e;
}

/// A full result: two grammar errors, one spelling error (without a type), one of another kind.
Json tcpFull()
{
    Json d = Json::object();
    d["originalText"] = "Я учусь русский язык каждый день.";
    d["correctedText"] = "Я учу русский язык каждый день.";
    // Chosen so that rounding matters: the number is displayed as 80, while the grade and the
    // colour still follow 79.6.
    d["overallScore"] = 79.6;
    d["grammarScore"] = 72;
    d["spellingScore"] = 96;
    d["grammarErrors"] = Json::array({ tcpError("учусь", "учу", QStringLiteral("grammar"), 2),
        tcpError("русский", "русскому", QStringLiteral("style"), 8) });
    d["spellingErrors"] = Json::array({ tcpError("язик", "язык", std::nullopt, 16) });
    d["overallComment"] = "整体表达清楚，注意动词的支配关系。";
    d["suggestions"] = Json::array({ "复习 учить 与 учиться 的区别", "多读短句，注意格的变化" });
    return d;
}

QByteArray tcpAnswer(const Json &data)
{
    return QByteArray::fromStdString(
        Json::object({ { "success", true }, { "code", 2000 }, { "message", "ok" }, { "data", data } }).dump());
}

// Collects the texts of labels that neither are hidden nor sit inside a hidden parent. Labels
// scrolled out of view still count, so a test need not scroll to find a card's text.
QStringList tcpLabels(const QWidget *root)
{
    QStringList out;
    for (const QLabel *l : root->findChildren<QLabel *>())
        if (l->isVisibleTo(root->window()))
            out << l->text();
    return out;
}

class TextCheckPageTest : public testsupport::TextToolsTest {
protected:
    void SetUp() override
    {
        // Has to be set before the base SetUp runs; this fixture opens its own window further
        // down.
        withBareWindow = false;
        TextToolsTest::SetUp();
        QList<fw::RoutePage> routes;
        // Takes just this page's entry from the real table. The size check catches a missing entry
        // as well as a duplicate one.
        for (const fw::RoutePage &page : AppPages::pages())
            if (page.name == Routes::textCheck)
                routes << page;
        ASSERT_EQ(routes.size(), 1);
        // 420 is below the 600 from which the page is wide, so the tests begin in the narrow
        // layout.
        showWindow(routes, QSize(420, 820));
        push(Routes::textCheck);
        page = currentPage<TextCheckPage>();
        ASSERT_TRUE(page);
        // Fetched after the page has been pushed, so it is the controller that the open page works
        // with.
        controller = &find<TextCheckController>();
    }
    void checkWith(const Json &data, const QString &text = QStringLiteral("Я учусь русский язык каждый день."))
    {
        server->on("POST", kTcpPath, Response::json(tcpAnswer(data)));
        page->inputCard()->field()->setPlainText(text);
        QTest::mouseClick(page->actionButtons()->button(), Qt::LeftButton);
        // Waits for both flags: a shown result alone could be left over from an earlier check
        // while the new one is still running.
        ASSERT_TRUE(testsupport::waitUntil([this] { return controller->showResult() && !controller->isChecking(); }));
        testsupport::spinEvents(20);
    }
    QStringList cardNames() const
    {
        QStringList out;
        for (QWidget *card : page->resultCards()->cards())
            out << card->objectName();
        return out;
    }

    // Neither pointer is owned by the fixture. The last test leaves the page and uses neither of
    // them afterwards.
    TextCheckPage *page = nullptr;
    TextCheckController *controller = nullptr;
};

} // namespace

TEST_F(TextCheckPageTest, AFullResultShowsTheSixCardsInOrderInBothLayoutsAndThemes)
{
    checkWith(tcpFull());
    EXPECT_EQ(cardNames(),
        (QStringList{ "TextCheckScoreCard", "TextCheckErrorStatisticsCard", "TextCheckOverallCommentCard",
            "TextCheckCorrectedTextCard", "TextCheckErrorListCard", "TextCheckSuggestionsCard" }));
    const QStringList labels = tcpLabels(page);
    // Two grammar entries and one spelling entry make the 3; the 16 below is the position given to
    // the spelling entry.
    EXPECT_TRUE(labels.contains(QStringLiteral("3处错误")));
    EXPECT_TRUE(labels.contains(QStringLiteral("位置: 16")));
    // The two sizes lie on either side of the 600 limit, so the page passes through both layouts
    // with one result and no new request.
    for (const QSize size : { QSize(420, 1400), QSize(1280, 900) }) {
        window->resize(size);
        testsupport::spinEvents(30);
        EXPECT_EQ(page->isWide(), size.width() >= 600);
        EXPECT_EQ(cardNames().size(), 6) << "the result survives the layout switch";
        EXPECT_EQ(page->inputCard()->field()->toPlainText(), QStringLiteral("Я учусь русский язык каждый день."));
        for (const bool dark : { false, true }) {
            setDark(dark);
            testsupport::spinEvents(30);
            // Removes the toasts first, so that they do not cover part of the image.
            takeToastsFromWindow(false);
            screenshot(QStringLiteral("text_check"),
                QStringLiteral("result_%1_%2").arg(page->isWide() ? "wide" : "narrow", dark ? "dark" : "light"));
        }
        setDark(false);
    }
}

TEST_F(TextCheckPageTest, ScoresGradesAndErrorKindsFollowTheRecord)
{
    checkWith(tcpFull());
    auto *overall = page->findChild<QLabel *>(QStringLiteral("textCheckOverall"));
    ASSERT_TRUE(overall);
    EXPECT_EQ(overall->text(), QStringLiteral("80")) << "rounded";
    EXPECT_EQ(overall->palette().color(QPalette::WindowText), QColor::fromRgba(Palette::amber500))
        << "coloured by the unrounded 79.6";
    EXPECT_TRUE(tcpLabels(page).contains(QStringLiteral("中等")));
    // Tiles count the lists; chips read the types (a missing one is grammar).
    const QStringList stats = tcpLabels(page->findChild<QWidget *>(QStringLiteral("TextCheckErrorStatisticsCard")));
    // The error of type style sits in the grammar list, so the tile counts it there and shows 2.
    // Its chip goes by the type and reads 其他.
    EXPECT_EQ(stats, (QStringList{ "2", "语法错误", "1", "拼写错误" }));
    QStringList chips;
    for (QWidget *chip : page->findChildren<QWidget *>(QStringLiteral("textCheckTypeChip")))
        chips << tcpLabels(chip);
    EXPECT_EQ(chips, (QStringList{ "语法错误", "其他", "语法错误" }));
    auto *wrong = page->findChild<QLabel *>(QStringLiteral("textCheckWrong"));
    ASSERT_TRUE(wrong);
    EXPECT_TRUE(wrong->font().strikeOut());

    // Emptied first, so the text found afterwards can only come from this click.
    QApplication::clipboard()->clear();
    page->findChild<TextCheckCorrectedTextCard *>()->copyButton()->setFocus();
    QTest::mouseClick(page->findChild<TextCheckCorrectedTextCard *>()->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Я учу русский язык каждый день."));
    // Looks for the message among the toasts instead of comparing the list, because the finished
    // check announces itself too.
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("已复制修正后的文本")));
}

TEST_F(TextCheckPageTest, ASparseResultShowsFourCardsAndTheAllClear)
{
    Json d = tcpFull();
    d["overallComment"] = "";
    d["suggestions"] = Json::array();
    d["grammarErrors"] = Json::array();
    d["spellingErrors"] = Json::array();
    d["overallScore"] = 98;
    checkWith(d);
    // The comment and suggestion cards disappear when they have nothing to show. The error list
    // stays, as it carries the message that nothing was found.
    EXPECT_EQ(cardNames(),
        (QStringList{ "TextCheckScoreCard", "TextCheckErrorStatisticsCard", "TextCheckCorrectedTextCard",
            "TextCheckErrorListCard" }));
    const QStringList labels = tcpLabels(page);
    EXPECT_TRUE(labels.contains(QStringLiteral("太棒了！没有发现错误")));
    EXPECT_EQ(labels.count(QStringLiteral("0")), 2) << "both tiles";
    EXPECT_TRUE(labels.contains(QStringLiteral("优秀")));
    takeToastsFromWindow(false);
    screenshot(QStringLiteral("text_check"), QStringLiteral("all_clear_narrow_light"));
}

TEST_F(TextCheckPageTest, TheCounterTheClearButtonAndTheCheckButtonFollowTheInput)
{
    TextCheckInputCard *input = page->inputCard();
    EXPECT_FALSE(input->clearButton()->isVisibleTo(page)) << "empty field";
    EXPECT_EQ(input->counter()->text(), QStringLiteral("0 / 1000 词"));
    // A real key press, so the clear button is shown to react to typing and not just to a text set
    // by code.
    QTest::keyClick(input->field(), Qt::Key_A);
    testsupport::spinEvents(10);
    EXPECT_TRUE(input->clearButton()->isVisibleTo(page));
    // The field does not cut the text at the limit. The counter shows 1001 in red, and the click
    // below is refused without a request.
    input->field()->setPlainText(QStringLiteral("да ").repeated(1001));
    testsupport::spinEvents(10);
    EXPECT_EQ(input->counter()->text(), QStringLiteral("1001 / 1000 词"));
    EXPECT_TRUE(input->counter()->styleSheet().contains(QStringLiteral("rgba(239,68,68,1.000)")))
        << input->counter()->styleSheet().toStdString();
    QTest::mouseClick(page->actionButtons()->button(), Qt::LeftButton);
    testsupport::spinEvents(10);
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("输入文本超出字数限制（最多 1000 个单词）")));
    EXPECT_EQ(server->requestCount("POST", kTcpPath), 0);

    // While a check runs the button is disabled and says so; the wide layout's empty state returns.
    window->resize(1280, 800);
    testsupport::spinEvents(20);
    // The delay keeps the check running long enough to look at the disabled button and the empty
    // state.
    server->on("POST", kTcpPath, Response::json(tcpAnswer(tcpFull())).withDelay(300));
    // Fetched again after the resize, since the switch to the wide layout may have put another
    // card in place.
    input = page->inputCard();
    input->field()->setPlainText(QStringLiteral("Привет, мир!"));
    QTest::mouseClick(page->actionButtons()->button(), Qt::LeftButton);
    testsupport::spinEvents(20);
    EXPECT_FALSE(page->actionButtons()->button()->isEnabled());
    EXPECT_EQ(page->actionButtons()->button()->text().trimmed(), QStringLiteral("正在智能分析..."));
    ASSERT_TRUE(page->emptyState());
    EXPECT_TRUE(page->emptyState()->isVisibleTo(page));
    screenshot(QStringLiteral("text_check"), QStringLiteral("checking_wide_light"));
    ASSERT_TRUE(testsupport::waitUntil([this] { return controller->showResult(); }));
    testsupport::spinEvents(20);
    EXPECT_FALSE(page->emptyState()->isVisibleTo(page));
    EXPECT_TRUE(page->actionButtons()->button()->isEnabled());

    // Clearing has to undo both effects of the check and the input: the result gives way to the
    // empty state, and the button hides itself again.
    QTest::mouseClick(static_cast<QPushButton *>(page->inputCard()->clearButton()), Qt::LeftButton);
    testsupport::spinEvents(20);
    EXPECT_FALSE(page->inputCard()->clearButton()->isVisibleTo(page));
    EXPECT_TRUE(page->emptyState()->isVisibleTo(page));
}

TEST_F(TextCheckPageTest, ACheckOutlivingThePageShowsNothing)
{
    server->on("POST", kTcpPath, Response::json(tcpAnswer(tcpFull())).withDelay(300));
    page->inputCard()->field()->setPlainText(QStringLiteral("Привет"));
    QTest::mouseClick(page->actionButtons()->button(), Qt::LeftButton);
    // Leaves the page only once the server has the request. Otherwise the page might go before
    // anything was sent, and the test would prove nothing.
    ASSERT_TRUE(testsupport::waitUntil([this] { return server->requestCount("POST", kTcpPath) == 1; }));
    takeToastsFromWindow(false);
    replaceAll(QStringLiteral("/blank"));
    // Without this wait the toast list would be empty simply because the answer had not come yet.
    ASSERT_TRUE(testsupport::waitForHttpIdle()) << "the late answer arrived";
    EXPECT_TRUE(toastMessages().isEmpty()) << toastMessages().join('|').toStdString();
}
