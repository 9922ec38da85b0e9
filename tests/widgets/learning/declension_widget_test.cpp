/*
 * Runs declension cards against a scripted HTTP server and checks which state each ends in. A card
 * first asks for the smart analysis of its word and, once that has succeeded, for the root and
 * aspect analysis; the tests count both kinds of request. Delayed and failing answers create the
 * races: a changed word, a deleted card, a retry. Cards sit in one column inside the window's
 * route host, and the server's handler has to be set before a card is created, because creating
 * one may already send its request.
 */
#include "modules/morphology/word_tools_fixture.h"

#include "design/design_tokens.h"
#include "modules/morphology/views/morphology_analysis_widget.h"
#include "support/http_answers.h"
#include "widgets/learning/declension_widget.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

using testsupport::Request;
using testsupport::Response;

// The tests compare request counts for these two paths to see how far an analysis got.
const QString kDeclSmart = QStringLiteral("/api/morph/smart-analysis");
const QString kDeclRoot = QStringLiteral("/api/morph/root-aspect-analysis");

// Builds a successful answer for any word. arg() replaces each %1 with the same word, and the
// endings are fixed: "дом" gives дом, дома, дома and домов. The word goes in without JSON
// escaping, so it must hold no quotes or backslashes.
QByteArray declSmartBody(const QString &word)
{
    return QStringLiteral(
        R"({"input":"%1","primary_pos":"NOUN","is_known":true,"analysis":{)"
        R"("normal_forms":{"normal_forms":["%1"]},)"
        R"("pos_tagging":{"pos_tags":[{"word":"%1","pos":"NOUN","grammemes":["NOUN","inan","masc"]}]},)"
        R"("comprehensive_changes":{"pos":"NOUN","noun_declension":{"normal_form":"%1","cells":[)"
        R"({"case":"nomn","number":"sing","form":"%1"},{"case":"gent","number":"sing","form":"%1а"},)"
        R"({"case":"nomn","number":"plur","form":"%1а"},{"case":"gent","number":"plur","form":"%1ов"}]}}}})")
        .arg(word)
        .toUtf8();
}

class DeclensionWidgetTest : public testsupport::WordToolsTest {
protected:
    // The base class has to run first, since the window is used here.
    void SetUp() override
    {
        WordToolsTest::SetUp();
        host = new QWidget;
        column = new QVBoxLayout(host);
        window->routeHost()->addWidget(host);
    }

    /// Answers each word's smart analysis after the delay `slowMs` gives it (none: at once),
    /// with a 500 for the words in `failing`.
    void serveSmart(QHash<QString, int> slowMs, QStringList failing = {})
    {
        // The handler runs long after this call has returned, so it captures copies of both
        // arguments. Calling serveSmart() again changes how later requests are answered, which the
        // retry test relies on.
        morph->onHandler("GET", kDeclSmart, [slowMs, failing](const Request &r) {
            const QString word = r.queryValue(QStringLiteral("word"));
            const Response answer
                = failing.contains(word) ? Response::json(500, "{}") : Response::json(declSmartBody(word));
            // The delay applies to failures as well, so a 500 can also arrive after a newer word's
            // answer.
            return answer.withDelay(slowMs.value(word, 0));
        });
    }

    // The layout makes the card a child of the host, so a test need not delete it.
    DeclensionWidget *card(const QString &word)
    {
        auto *c = new DeclensionWidget(word);
        column->addWidget(c);
        return c;
    }

    // An empty string stands for a card that has no analysis.
    static QString shownInput(const DeclensionWidget *c)
    {
        return c->smartAnalysis() ? c->smartAnalysis()->input : QString();
    }

    // Looks for a label with exactly this text. isVisibleTo() checks the chain of parents up to
    // the card, so labels on hidden pages do not count and the card itself need not be on screen.
    static bool showsText(const QWidget *w, const QString &text)
    {
        for (QLabel *label : w->findChildren<QLabel *>())
            if (label->isVisibleTo(w) && label->text() == text)
                return true;
        return false;
    }

    // Waits for the end of loading, whatever the outcome; callers check the state themselves.
    // Returns false when the time runs out.
    bool settle(const DeclensionWidget *c, int ms = 5000)
    {
        return testsupport::waitUntil([c] { return !c->isLoading(); }, ms);
    }

    QWidget *host = nullptr;
    QVBoxLayout *column = nullptr;
};

// The first word's answer takes 400 ms and the second's comes at once, so the answers arrive in
// the opposite order of the questions.
TEST_F(DeclensionWidgetTest, OnlyTheNewestWordsAnswerReachesTheCard)
{
    serveSmart({ { QStringLiteral("дом"), 400 } });
    DeclensionWidget *c = card(QStringLiteral("дом"));
    EXPECT_EQ(c->state(), DeclensionWidget::State::loading);
    EXPECT_TRUE(showsText(c, QStringLiteral("正在分析该词的形态学信息…")));
    // The first request must have reached the server before the word changes; otherwise there
    // might be no old answer to drop.
    ASSERT_TRUE(morph->waitForRequests(1));
    c->setWord(QStringLiteral("стол"));
    // The id grows by one with each word asked for, so the second word has id 2.
    EXPECT_EQ(c->requestId(), 2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return c->state() == DeclensionWidget::State::result; }));
    EXPECT_EQ(shownInput(c), QStringLiteral("стол"));
    // The answer for дом arrives last and is dropped.
    ASSERT_TRUE(testsupport::waitForHttpIdle());
    EXPECT_EQ(shownInput(c), QStringLiteral("стол"));
    EXPECT_EQ(c->state(), DeclensionWidget::State::result);
    EXPECT_EQ(morphRequests(kDeclSmart), 2);
    EXPECT_EQ(morphRequests(kDeclRoot), 1); // дом's analysis stopped after its first answer
    EXPECT_TRUE(qobject_cast<MorphologyAnalysisWidget *>(c->findChild<QWidget *>(QStringLiteral("declensionResult"))));
}

// Same order of events, but the old word ends in a 500, which must not turn the finished card into
// an error.
TEST_F(DeclensionWidgetTest, ALateFailureOfAnOlderWordChangesNothing)
{
    serveSmart({ { QStringLiteral("дом"), 400 } }, { QStringLiteral("дом") });
    DeclensionWidget *c = card(QStringLiteral("дом"));
    ASSERT_TRUE(morph->waitForRequests(1));
    c->setWord(QStringLiteral("стол"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return c->state() == DeclensionWidget::State::result; }));
    ASSERT_TRUE(testsupport::waitForHttpIdle()) << "the late failure arrived";
    EXPECT_FALSE(c->hasError());
    EXPECT_EQ(shownInput(c), QStringLiteral("стол"));
}

// The word is given with spaces around it; the request must carry it trimmed.
TEST_F(DeclensionWidgetTest, AFailedAnalysisOffersARetryThatWins)
{
    nextCase(); // past the toast of an earlier test
    serveSmart({}, { QStringLiteral("дом") });
    DeclensionWidget *c = card(QStringLiteral("  дом "));
    ASSERT_TRUE(settle(c));
    EXPECT_EQ(c->state(), DeclensionWidget::State::error);
    EXPECT_TRUE(showsText(c, QStringLiteral("形态学分析失败")));
    EXPECT_TRUE(showsText(c, QStringLiteral("请检查网络连接或稍后重试")));
    EXPECT_EQ(morph->lastRequest().queryValue(QStringLiteral("word")), QStringLiteral("дом"));
    // The service told the user itself; the card adds no toast of its own.
    EXPECT_EQ(toasts(QStringLiteral("形态学分析服务暂时不可用")), 1);
    EXPECT_EQ(toasts(QStringLiteral("形态学分析失败")), 0);

    // The server has to answer well before the retry is clicked, since the click asks at once.
    serveSmart({});
    auto *retry = c->findChild<QAbstractButton *>(QStringLiteral("declensionRetry"));
    ASSERT_TRUE(retry);
    QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
    EXPECT_EQ(c->state(), DeclensionWidget::State::loading);
    ASSERT_TRUE(settle(c));
    EXPECT_EQ(c->state(), DeclensionWidget::State::result); // no root/aspect answer is no failure
    EXPECT_FALSE(c->rootAspectAnalysis());
    EXPECT_EQ(shownInput(c), QStringLiteral("дом"));
}

// Latin letters, punctuation, an inner space and an empty text are each refused before any
// request.
TEST_F(DeclensionWidgetTest, TextThatIsNotARerororWordIsNeverAsked)
{
    serveSmart({});
    for (const char *text : { "hello", "привет!", "добрый день", "" }) {
        SCOPED_TRACE(text);
        DeclensionWidget *c = card(QString::fromUtf8(text));
        // Leaves 20 ms for a request that should not be sent to show up in the count.
        testsupport::spinEvents(20);
        EXPECT_EQ(c->state(), DeclensionWidget::State::empty);
        EXPECT_TRUE(showsText(c, QStringLiteral("暂无形态学数据")));
        EXPECT_EQ(c->requestId(), 0);
    }
    EXPECT_EQ(morph->requestCount(), 0);
}

// The card turns empty at once instead of waiting 300 ms for an answer it will ignore.
TEST_F(DeclensionWidgetTest, MovingToTextThatIsNotAnalysedEndsTheWaitForTheOldWord)
{
    serveSmart({ { QStringLiteral("дом"), 300 } });
    DeclensionWidget *c = card(QStringLiteral("дом"));
    ASSERT_TRUE(morph->waitForRequests(1));
    c->setWord(QStringLiteral("house"));
    EXPECT_FALSE(c->isLoading());
    EXPECT_EQ(c->state(), DeclensionWidget::State::empty);
    ASSERT_TRUE(testsupport::waitForHttpIdle()) << "the old word's answer arrived";
    EXPECT_EQ(c->state(), DeclensionWidget::State::empty);
    EXPECT_FALSE(c->smartAnalysis());
    EXPECT_EQ(morphRequests(kDeclSmart), 1);

    // The same word again changes nothing and asks nothing.
    c->setWord(QStringLiteral("house"));
    ASSERT_TRUE(testsupport::waitForHttpIdle());
    // This counts requests to all paths, so it also shows that the old word's late answer led to
    // no root analysis.
    EXPECT_EQ(morph->requestCount(), 1);
}

TEST_F(DeclensionWidgetTest, ACardRemovedWhileAskingIgnoresTheAnswer)
{
    serveSmart({ { QStringLiteral("дом"), 200 } });
    // QPointer turns null when the card is deleted, so the test holds no dangling pointer.
    QPointer<DeclensionWidget> c = card(QStringLiteral("дом"));
    ASSERT_TRUE(morph->waitForRequests(1));
    delete c.data();
    ASSERT_TRUE(testsupport::waitForHttpIdle()) << "the answer arrived";
    EXPECT_TRUE(c.isNull());
    EXPECT_EQ(morphRequests(kDeclRoot), 0);
    EXPECT_TRUE(takeToastsFromWindow(false).isEmpty());
}

} // namespace

namespace {

// Puts all four states in one column, so a single screenshot for each theme shows them together.
TEST_F(DeclensionWidgetTest, EachStateInBothThemes)
{
    // An answer held back for a minute keeps the first card loading well past the five seconds
    // settle() allows.
    serveSmart({ { QStringLiteral("ждать"), 60'000 } }, { QStringLiteral("стол") });
    morph->on("GET", kDeclRoot,
        Response::json(
            R"({"word":"дом","analyses":[{"root":"дом","aspect":null,"prefixes":[],"suffixes":[],"ending":""}]})"));
    // A plain QWidget paints no background of its own; with this on it fills itself with the
    // palette's Window colour, which the loop sets for each theme.
    host->setAutoFillBackground(true);
    window->resize(420, 1400);
    DeclensionWidget *loading = card(QStringLiteral("ждать"));
    DeclensionWidget *failed = card(QStringLiteral("стол"));
    DeclensionWidget *none = card(QStringLiteral("hello"));
    DeclensionWidget *result = card(QStringLiteral("дом"));
    column->addStretch(1);
    // The other two cards are left out: one is still waiting and the other never asked.
    ASSERT_TRUE(settle(failed) && settle(result));
    EXPECT_EQ(loading->state(), DeclensionWidget::State::loading);
    EXPECT_EQ(failed->state(), DeclensionWidget::State::error);
    EXPECT_EQ(none->state(), DeclensionWidget::State::empty);
    EXPECT_EQ(result->state(), DeclensionWidget::State::result);
    // The same cards are kept for both passes, so the dark shot also shows that living cards
    // follow a theme change.
    for (const bool dark : { false, true }) {
        setDark(dark);
        QPalette palette = host->palette();
        palette.setColor(QPalette::Window, DesignTokens::pageBackground(dark));
        host->setPalette(palette);
        nextCase();
        screenshot(QStringLiteral("declension"), dark ? QStringLiteral("states_dark") : QStringLiteral("states_light"),
            window.get(), 60);
    }
}

} // namespace
