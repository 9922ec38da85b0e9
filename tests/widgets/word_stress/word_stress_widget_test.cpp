// The word stress display: when it looks up, what it shows and reports, copying, and a render.
#include "support/app_harness.h"
#include "support/clock_pump.h"
#include "support/fake_server.h"
#include "support/http_answers.h"

#include "base/json.h"
#include "design/design_tokens.h"
#include "framework/container.h"
#include "utils/log_utils.h"
#include "widgets/progress_spinner.h"
#include "widgets/word_stress_widget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// Builds the body of a successful answer from the stress service. It reports a stress in every
// case, so a caller that wants otherwise has to edit the result.
QByteArray found(const QString &word, const QString &stressed, const QStringList &alternatives = {})
{
    Json answer = { { "success", true }, { "original_word", toStdString(word) },
        { "stressed_word", toStdString(stressed) }, { "has_stress", true } };
    // An explicit array, so that a word without alternatives sends [] and not null.
    Json list = Json::array();
    for (const QString &a : alternatives)
        list.push_back(toStdString(a));
    answer["alternatives"] = list;
    // dump() without an indent writes no spaces, and the handler's replacement of
    // "has_stress":true relies on that exact text.
    return QByteArray::fromStdString(answer.dump());
}

using testsupport::FakeServer;
using testsupport::Request;
using testsupport::Response;

/// A shown window over a fresh data folder, preferences and theme, on a manual clock, with the
/// stress service answering from a loopback fake.
class WordStressWidgetTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        // Static, so the time carries over from test to test: the first runs from
        // 1'760'003'600'000 and the next starts 3'600'000 later.
        static qint64 start = 1'760'000'000'000;
        start += 3'600'000; // every test on its own stretch of time: no toast counts as a repeat
        useManualClock(start);
        useFreshDataRoot(false);
        startPrefs();
        startTheme();
        atTearDown([] {
            fw::Container::instance().reset();
            LogUtils::resetFilters();
        });
        useOfflineProbe();
        quietUi(false);
        showWindow({}, QSize(420, 760));
        replaceAll(QStringLiteral("/blank"));
        // Sends the lookups to the fake server, so it has to be set before a display is made. The
        // environment belongs to the whole process, hence the unsetting at teardown.
        qputenv("ZORVIK_STRESS_BASE_URL", stress.baseUrl().toUtf8());
        qputenv("ZORVIK_PROBE_HOST", "localhost");
        atTearDown([this] {
            m_stress.reset();
            qunsetenv("ZORVIK_STRESS_BASE_URL");
            qunsetenv("ZORVIK_PROBE_HOST");
        });
        // The default answers cover one form, two forms, a success without a stress, and a failure
        // for any other word. A test that needs other answers or a delay registers the same route
        // again, which replaces this handler.
        stress.onHandler("POST", QStringLiteral("/api/stress"), [](const Request &r) {
            const QString word = toQString(Json::parse(r.body.toStdString())["word"].get<std::string>());
            if (word == QStringLiteral(u"молоко"))
                return Response::json(found(word, QStringLiteral(u"молоко́")));
            if (word == QStringLiteral(u"замок"))
                return Response::json(
                    found(word, QStringLiteral(u"за́мок"), { QStringLiteral(u"за́мок"), QStringLiteral(u"замо́к") }));
            if (word == QStringLiteral(u"вода"))
                return Response::json(
                    found(word, QStringLiteral(u"вода́")).replace("\"has_stress\":true", "\"has_stress\":false"));
            return Response::json(R"({"success":false,"error":"not found"})");
        });
    }

    // Moves the manual clock along while waiting for the condition, and gives up after
    // wallLimitMs. A condition that never holds turns the call into a plain wait.
    template <typename Pred> bool pump(Pred pred, int wallLimitMs = 15000)
    {
        return testsupport::pumpUntil(clock->clock, pred, wallLimitMs);
    }

    /// A display on a plain host in the window, with its reports recorded.
    WordStressWidget *make(WordStressWidget::Params params)
    {
        // Replaces any callback the caller put in params. It is set before construction so that no
        // early report is missed.
        params.onHasStressChanged = [this](bool v) { reports << v; };
        auto *w = new WordStressWidget(std::move(params), host());
        host()->layout()->addWidget(w);
        return w;
    }
    // Made on first use and then shared by the displays of a test. It covers the 420 by 760 window
    // with an opaque background, and the window owns it.
    QWidget *host()
    {
        if (!m_host) {
            m_host = new QWidget(window.get());
            auto *layout = new QVBoxLayout(m_host);
            layout->setContentsMargins(20, 20, 20, 20);
            layout->setSpacing(10);
            m_host->setGeometry(0, 0, 420, 760);
            m_host->setAutoFillBackground(true);
            m_host->show();
        }
        return m_host;
    }
    // Waits for the running lookup to end. Calling it right after make() relies on the display
    // already counting as loading once it is constructed.
    bool settle(WordStressWidget *w)
    {
        return pump([w] { return !w->isLoading(); });
    }
    int lookups() const { return stress.requestCount("POST", QStringLiteral("/api/stress")); }

    // Gone when the test's set-up is undone, so a lookup it left waiting on a slow answer fails at
    // once instead of outliving the test.
    std::optional<FakeServer> m_stress{ std::in_place };
    // Refers into m_stress, so it must be declared after it and must not be used once teardown has
    // reset the server.
    FakeServer &stress = *m_stress;
    QList<bool> reports;
    QWidget *m_host = nullptr;
};

TEST_F(WordStressWidgetTest, BlankWordsAreNeitherLookedUpNorReported)
{
    WordStressWidget *w = make({ .word = QStringLiteral("   ") });
    // Waits out the 100 ms, so that a lookup started by mistake has time to reach the server.
    // Without the wait a count of 0 would prove little.
    pump([] { return false; }, 100);
    EXPECT_EQ(lookups(), 0);
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_FALSE(w->isShown());
    // An empty size hint keeps a hidden display from taking room in its layout.
    EXPECT_EQ(w->sizeHint(), QSize(0, 0));
}

TEST_F(WordStressWidgetTest, ShowsOnlyWordsWithAStressAndReportsChangesOnce)
{
    struct ShowCase {
        QString word;
        bool shown;
        QString text;
    };
    // For "замок" the server gives the stressed form and lists it again among the two
    // alternatives, yet the shown text holds it once: "за́мок | замо́к".
    const ShowCase cases[] = {
        { QStringLiteral(u"молоко"), true, QStringLiteral(u"молоко́") },
        { QStringLiteral(u"замок"), true, QStringLiteral(u"за́мок | замо́к") },
        { QStringLiteral(u"вода"), false, QString() }, // answered, but no stress
        { QStringLiteral(u"xyz"), false, QString() }, // not found
        // Odd input reaches the server as typed and is simply hidden when it has no stress.
        { QStringLiteral(u"дом中🙂"), false, QString() },
        { QStringLiteral(u"е\u0301ж"), false, QString() },
        { QString(5000, QChar(u'я')), false, QString() },
    };
    for (const ShowCase &c : cases) {
        // Reports and requests pile up across the loop, so both are emptied to let each word
        // expect exactly one.
        reports.clear();
        stress.clearRequests();
        WordStressWidget *w = make({ .word = c.word });
        ASSERT_TRUE(settle(w));
        EXPECT_EQ(w->isShown(), c.shown) << c.word.left(20).toStdString();
        EXPECT_EQ(w->displayedText(), c.text) << c.word.left(20).toStdString();
        // A word that stays hidden is reported too, once, as false.
        EXPECT_EQ(reports, QList<bool>{ c.shown }) << c.word.left(20).toStdString();
        // Stops the test here if nothing was sent, because the next line reads the last request.
        ASSERT_EQ(lookups(), 1);
        EXPECT_EQ(toQString(Json::parse(stress.lastRequest().body.toStdString())["word"].get<std::string>()), c.word);
        if (!c.shown) {
            EXPECT_EQ(w->sizeHint(), QSize(0, 0));
        }
        // Takes the display out of the shared host before the next word gets its own.
        delete w;
    }
}

TEST_F(WordStressWidgetTest, LooksUpAgainOnlyForANewWordAndIgnoresAnOvertakenAnswer)
{
    WordStressWidget *w = make({ .word = QStringLiteral(u"молоко") });
    ASSERT_TRUE(settle(w));
    // Setting the word already shown starts no lookup, so the count stays at 1.
    w->setWord(QStringLiteral(u"молоко"));
    EXPECT_FALSE(w->isLoading());
    EXPECT_EQ(lookups(), 1);

    // The first answer is slow; a newer word is asked meanwhile and answers first.
    stress.onHandler("POST", QStringLiteral("/api/stress"), [](const Request &r) {
        const QString word = toQString(Json::parse(r.body.toStdString())["word"].get<std::string>());
        // "замок" is held back for 400 ms while "дом" is answered at once, so the older question
        // gets the later answer.
        if (word == QStringLiteral(u"замок"))
            return Response::json(found(word, QStringLiteral(u"за́мок"))).withDelay(400);
        return Response::json(found(word, QStringLiteral(u"до́м")));
    });
    w->setWord(QStringLiteral(u"замок"));
    w->setWord(QStringLiteral(u"дом"));
    // Three requests in all: "молоко" from the start, then both new words. The overtaken lookup is
    // still sent.
    ASSERT_TRUE(stress.waitForRequests(3));
    // Without this wait the check could pass before the late answer had a chance to overwrite the
    // newer word.
    ASSERT_TRUE(testsupport::waitForHttpIdle()) << "the slow answer arrived";
    ASSERT_TRUE(settle(w));
    EXPECT_EQ(w->displayedText(), QStringLiteral(u"до́м"));
    // The one report comes from "молоко". The later word has a stress too, so the state does not
    // change and nothing more is reported.
    EXPECT_EQ(reports, QList<bool>{ true });
}

TEST_F(WordStressWidgetTest, CopiesTheShownFormAndConfirmsIt)
{
    WordStressWidget *w = make({ .word = QStringLiteral(u"замок"), .showCopyButton = true });
    // The button stays hidden until there is a stressed form to copy.
    EXPECT_FALSE(w->copyButton()->isVisible());
    ASSERT_TRUE(settle(w));
    EXPECT_TRUE(w->copyButton()->isVisible());
    QTest::mouseClick(w->copyButton(), Qt::LeftButton);
    // The clipboard gets the text as displayed, both forms with the separator between them.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral(u"за́мок | замо́к"));
    EXPECT_EQ(toastMessages(), QStringList{ QStringLiteral("重音文本已复制到剪贴板") });
}

TEST_F(WordStressWidgetTest, StylesAndTheLoadingStateRender)
{
    stress.onHandler("POST", QStringLiteral("/api/slow"), [](const Request &) { return Response::json("{}"); });
    auto *standard = make({ .word = QStringLiteral(u"молоко"), .fontSize = 22, .showCopyButton = true });
    auto *minimal
        = make({ .word = QStringLiteral(u"молоко"), .fontSize = 18, .displayStyle = WordStressDisplayStyle::minimal });
    auto *multi = make(
        { .word = QStringLiteral(u"замок"), .fontSize = 20, .showCopyButton = true, .alignment = Qt::AlignHCenter });
    auto *hidden = make({ .word = QStringLiteral(u"xyz"), .fontSize = 20 });
    // All four must have their answers before the route is replaced below, or they could receive
    // the failing one.
    for (auto *w : { standard, minimal, multi, hidden })
        ASSERT_TRUE(settle(w));

    // A slow lookup with the loading look.
    stress.onHandler("POST", QStringLiteral("/api/stress"),
        [](const Request &) { return Response::json(R"({"success":false})").withDelay(3000); });
    // The 3000 ms delay on the answer leaves time to look at the loading state.
    auto *loading = make({ .word = QStringLiteral(u"загрузка"), .fontSize = 20, .showLoading = true });
    ASSERT_TRUE(pump([loading] { return loading->isLoading() && loading->spinner()->isVisible(); }));
    // Until the answer comes, the display shows the word as given, without a mark.
    EXPECT_EQ(loading->displayedText(), QStringLiteral(u"загрузка"));
    // The waiting word is drawn faded, with an alpha below 0.7.
    EXPECT_LT(loading->textLabel()->palette().color(QPalette::WindowText).alphaF(), 0.7);

    // rgb() leaves the alpha out, so only the colour itself is compared.
    EXPECT_EQ(standard->textLabel()->palette().color(QPalette::WindowText).rgb(), DesignTokens::primary().rgb());
    EXPECT_EQ(standard->textLabel()->font().weight(), QFont::DemiBold);
    EXPECT_EQ(minimal->textLabel()->palette().color(QPalette::WindowText).rgb(), QColor::fromRgba(0xFF363636).rgb());
    // Medium where the face has it, else its regular weight; always a face that draws the mark.
    EXPECT_LE(minimal->textLabel()->font().weight(), QFont::Medium);
    EXPECT_GE(minimal->textLabel()->font().weight(), QFont::Normal);
    // QFontInfo names the face actually matched, which can differ from the family the font asks
    // for.
    EXPECT_EQ(QFontInfo(minimal->textLabel()->font()).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_FALSE(hidden->isShown());
    EXPECT_EQ(minimal->displayedText(), QStringLiteral(u"молоко́"));
    // The stretch takes up the spare height, so the displays sit together at the top of the
    // picture. The cast is needed because QLayout itself has no addStretch().
    static_cast<QVBoxLayout *>(host()->layout())->addStretch(1);
    host()->raise();
    const QString shot = screenshot(QStringLiteral("widgets"), QStringLiteral("word_stress_widget"));
    // Loading the file back shows that the screenshot was written and can be read.
    EXPECT_FALSE(QImage(shot).isNull());
    delete loading; // leaves while its lookup still runs
    // Gives events left over from the abandoned lookup a chance to run while the display is
    // already gone.
    testsupport::spinEvents(50);
}

} // namespace
