/*
 * Runs a real web engine view against a local fake server and checks what it loads, paints and
 * refuses. The fixture registers small pages, some of which navigate, open a window or add a frame
 * by script shortly after loading, and then creates the view through the factory, or skips the
 * test when no engine is available. Tests put signal spies on the view before they load a page,
 * wait for the first loadFinished, and then compare the view's address, the refusal signals, the
 * log and the requests the server received. Where nothing should happen, they let events run for a
 * fixed time before checking.
 */
#include "framework/platform/web_view_factory.h"
#include "support/log_capture.h"
#include "support/fake_server.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QMutex>
#include <QSignalSpy>

#include <cstdio>
#include <memory>

namespace {

using testsupport::FakeServer;
using testsupport::Request;
using testsupport::Response;
using testsupport::waitUntil;

// The first view starts the engine's helper process, which takes about a second.
constexpr int loadLimitMs = 15000;
// Same colour as the #1e88e5 background in page(); change both together or the pixel check fails.
const QColor pageColour(0x1e, 0x88, 0xe5);

// Title and script are inserted unescaped, so callers must pass text that is valid HTML. The
// script sits at the end of the body, where document.body already exists for it to append to.
QByteArray page(const QByteArray &title, const QByteArray &script = {})
{
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title
           + "</title></head><body style=\"margin:0;background:#1e88e5\"><p>Reroror</p>"
           + (script.isEmpty() ? QByteArray() : "<script>" + script + "</script>") + "</body></html>";
}

// A page that, once loaded, runs `action` on the address given as ?to=.
Response scriptedPage(const Request &request, const QByteArray &action)
{
    // The address ends up inside a single-quoted script string, so a target must not contain a
    // single quote.
    const QByteArray to = request.queryValue(QStringLiteral("to")).toUtf8();
    // The action is any expression that can be called with one argument. The 50 ms delay after the
    // load event lets the start page finish as a load of its own before the jump begins.
    return Response::html(200, page("jump", "window.addEventListener('load', function () { setTimeout(function () { "
                                                + action + "('" + to + "'); }, 50); });"));
}

// Qt's warnings while the engine starts (it starts with the first view of the process); the
// engine warns from its own threads too.
QMutex g_warningsMutex;
// Filled anew for each test: SetUp clears it before the handler goes in.
QStringList g_qtWarnings;
// Saved by SetUp and reinstalled by TearDown.
QtMessageHandler g_previousHandler = nullptr;

// Keeps warnings only, but forwards messages of every type so that normal output is unchanged.
void collectWarning(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg) {
        QMutexLocker lock(&g_warningsMutex);
        g_qtWarnings.append(text);
    }
    // The lock has been released by now, so the earlier handler does not run while the mutex is
    // held.
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// Allows a difference of up to 7 per channel for colour conversion. For pageColour, whose red is
// 30, red values from 23 to 37 pass, and white is far outside.
bool closeTo(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 8 && qAbs(a.green() - b.green()) < 8 && qAbs(a.blue() - b.blue()) < 8;
}

// Each test gets its own server and view. The view is null when SetUp skips, and the test body
// does not run then.
class EngineWebViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Started first, so the figures include finding the module and creating the view.
        sinceSetUp.start();
        g_qtWarnings.clear();
        // Installed before the factory is used, so that warnings from the engine's start are
        // caught.
        g_previousHandler = qInstallMessageHandler(collectWarning);
        fw::WebViewFactory::resetDetection();
        server.on("GET", QStringLiteral("/page"), Response::html(200, page("测试页面")));
        server.on("GET", QStringLiteral("/second"), Response::html(200, page("第二页")));
        server.onHandler("GET", QStringLiteral("/go"), [](const Request &r) { return scriptedPage(r, "location.assign"); });
        // The function expression is wrapped in parentheses because scriptedPage appends the call
        // with the address directly after it.
        server.onHandler("GET", QStringLiteral("/frame"), [](const Request &r) {
            return scriptedPage(r, "(function (to) { var f = document.createElement('iframe'); f.src = to; "
                                   "document.body.appendChild(f); })");
        });
        // Adds frames in two ways, one by src and one with its markup inline in srcdoc.
        server.on("GET", QStringLiteral("/framed"),
                  Response::html(200, page("框架", "for (const src of ['about:blank', '']) { var f = document.createElement("
                                                   "'iframe'); if (src) f.src = src; else f.srcdoc = '<p>inner</p>'; "
                                                   "document.body.appendChild(f); }")));
        server.onHandler("GET", QStringLiteral("/popup"), [](const Request &r) { return scriptedPage(r, "window.open"); });
        // TearDown still runs after a skip, so the message handler is put back in that case too.
        if (!fw::WebViewFactory::isAvailable())
            GTEST_SKIP() << "web engine unavailable: " << fw::WebViewFactory::unavailableReason().toStdString();
        view = fw::WebViewFactory::create();
        ASSERT_NE(view, nullptr) << fw::WebViewFactory::unavailableReason().toStdString();
        // The pixel check reads (160, 120), the centre of this size.
        view->resize(320, 240);
        view->show();
    }
    void TearDown() override
    {
        // The view goes before the handler is restored, so warnings from its destruction are still
        // collected.
        view.reset();
        qInstallMessageHandler(g_previousHandler);
    }

    // Loads `url` and waits for its loadFinished; returns the result, or nullopt on time-out.
    std::optional<bool> loadAndWait(const QUrl &url)
    {
        // The spy exists before load(), so a signal sent during the call is not missed. False
        // means either a refused address or a failed load; only a time-out gives nullopt.
        QSignalSpy finished(view.get(), &fw::WebView::loadFinished);
        if (!view->load(url))
            return false;
        if (!waitUntil([&] { return finished.size() > 0; }, loadLimitMs))
            return std::nullopt;
        // The first signal belongs to the requested page; later ones can come from a jump its
        // script makes.
        return finished.first().first().toBool();
    }

    QElapsedTimer sinceSetUp; ///< from before the module is looked for
    FakeServer server;
    std::unique_ptr<fw::WebView> view;
};

TEST_F(EngineWebViewTest, LoopbackPageLoadsWithWholePercentProgressTitleAndPixels)
{
    QSignalSpy progress(view.get(), &fw::WebView::loadProgress);
    QSignalSpy titles(view.get(), &fw::WebView::titleChanged);
    const qint64 viewReadyMs = sinceSetUp.elapsed();

    ASSERT_EQ(loadAndWait(server.url(QStringLiteral("/page"))), std::optional(true));
    const qint64 loadedMs = sinceSetUp.elapsed();
    std::printf("[ figures  ] module and first view %lld ms, first page loaded %lld ms after first use\n",
                static_cast<long long>(viewReadyMs), static_cast<long long>(loadedMs));
    RecordProperty("first_page_ms", int(loadedMs));
    // Other warnings do not fail the test; the full list is printed only to help when this one
    // appears.
    EXPECT_TRUE(g_qtWarnings.filter(QStringLiteral("initialized from a plugin")).isEmpty())
        << g_qtWarnings.join(QLatin1Char('\n')).toStdString();

    ASSERT_GT(progress.size(), 0);
    // Starting at -1 lets a first value of 0 pass. Repeats such as 10, 10, 60 are fine, while 60
    // followed by 40 fails.
    int last = -1;
    for (const QList<QVariant> &args : progress) {
        const int percent = args.first().toInt();
        EXPECT_GE(percent, 0);
        EXPECT_LE(percent, 100);
        EXPECT_GE(percent, last) << "progress went back within one load";
        last = percent;
    }
    EXPECT_EQ(last, 100);
    EXPECT_EQ(view->url(), server.url(QStringLiteral("/page")));
    // The title may arrive after loadFinished, so it is waited for.
    EXPECT_TRUE(waitUntil([&] { return view->title() == QStringLiteral("测试页面"); }));
    EXPECT_FALSE(titles.isEmpty());
    EXPECT_EQ(server.requestCount("GET", QStringLiteral("/page")), 1);

    // The compositor delivers the first frame a little after loadFinished.
    QColor centre;
    const bool painted = waitUntil(
        [&] {
            // Grabs anew on each poll and keeps the last colour for the failure message. The
            // page's one line of text is at the top, so the centre shows plain background.
            centre = view->grab().toImage().pixelColor(160, 120);
            return closeTo(centre, pageColour);
        },
        5000);
    EXPECT_TRUE(painted) << "centre pixel " << centre.name().toStdString();
    EXPECT_NE(centre, QColor(Qt::white));
}

TEST_F(EngineWebViewTest, LoadRefusesAnythingButHttpAndKeepsThePage)
{
    // Gives the view a page to keep; the address check at the end depends on it.
    ASSERT_EQ(loadAndWait(server.url(QStringLiteral("/page"))), std::optional(true));
    LogCapture log(QStringLiteral("WebView"));
    QSignalSpy refused(view.get(), &fw::WebView::navigationRefused);
    QSignalSpy started(view.get(), &fw::WebView::loadStarted);
    const char *urls[] = {"file:///etc/hostname", "data:text/html,<p>x</p>", "javascript:document.body.remove()",
                          "zorvik-test://open"};
    for (const char *url : urls) {
        // Four similar refusals follow each other closely, and the log count expects every one of
        // them, so filter state must not carry over between them.
        LogUtils::resetFilters();
        EXPECT_FALSE(view->load(QUrl(QString::fromUtf8(url)))) << url;
    }
    // Gives a late loadStarted the chance to show up before the spy is checked for being empty.
    testsupport::spinEvents(200);
    EXPECT_EQ(refused.size(), 4);
    EXPECT_EQ(log.countContaining(QStringLiteral("已拒绝打开")), 4);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(view->url(), server.url(QStringLiteral("/page")));
}

TEST_F(EngineWebViewTest, PageScriptsCannotLeaveHttp)
{
    // The engine itself blocks a web page's way to file: addresses and top-level data: documents
    // before asking the page; the view must stay on its page either way.
    const struct {
        const char *route;
        const char *target;
        const char *refusedAs; ///< null when the engine blocks it first
    } cases[] = {
        {"/go", "zorvik-test://open/x", "navigation"},
        {"/go", "mailto:someone@example.com", "navigation"},
        {"/frame", "data:text/html,<p>x</p>", "navigation"},
        {"/go", "data:text/html,<p>x</p>", nullptr},
        {"/go", "file:///etc/hostname", nullptr},
        {"/popup", "file:///etc/hostname", nullptr},
        {"/popup", "zorvik-test://open/x", "new-window"},
        {"/popup", "data:text/html,<p>x</p>", "new-window"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.route) + " " + c.target);
        server.clearRequests();
        LogCapture log(QStringLiteral("WebView"));
        QSignalSpy refused(view.get(), &fw::WebView::navigationRefused);
        const QString to = QString::fromUtf8(QUrl::toPercentEncoding(c.target));
        const QUrl start = server.url(QStringLiteral("%1?to=%2").arg(QString::fromUtf8(c.route), to));
        ASSERT_EQ(loadAndWait(start), std::optional(true));
        // Rows without a refusal name have no signal to wait for and rely on the checks after the
        // pause.
        if (c.refusedAs) {
            ASSERT_TRUE(waitUntil([&] { return refused.size() > 0; }, 5000));
            EXPECT_EQ(refused.first().at(0).toUrl(), QUrl(QString::fromUtf8(c.target)));
            // The second argument tells the ways apart: a frame's address counts as navigation,
            // window.open as new-window.
            EXPECT_EQ(refused.first().at(1).toString(), QString::fromUtf8(c.refusedAs));
            // Passed through QUrl so that the expected text is spelled as QUrl prints it.
            const QString logged = QUrl(QString::fromUtf8(c.target)).toString();
            EXPECT_EQ(log.countContaining(QStringLiteral("已拒绝打开非 http(s) 地址: ") + logged), 1);
        }
        // Longer than the script's 50 ms delay, so the jump has been tried before the address is
        // compared.
        testsupport::spinEvents(300);
        EXPECT_EQ(view->url(), start);
        // The engine may ask for the favicon by itself; a request for any other path means the
        // view went elsewhere.
        for (const Request &r : server.requests())
            EXPECT_TRUE(r.path == start.path() || r.path == QStringLiteral("/favicon.ico")) << r.path.toStdString();
    }
}

// A permitted window.open must not need a second view: its target loads in the view that asked.
TEST_F(EngineWebViewTest, HttpNavigationAndNewWindowsStayInTheSameView)
{
    const char *routes[] = {"/go", "/popup"};
    for (const char *route : routes) {
        SCOPED_TRACE(route);
        server.clearRequests();
        QSignalSpy refused(view.get(), &fw::WebView::navigationRefused);
        // A target of its own per case, so that the engine's cache cannot answer for the server.
        const QString target = QStringLiteral("/second?from=") + QString::fromUtf8(route + 1);
        // For /go the target is /second?from=go. Encoding its ? and = keeps from as part of the to
        // value instead of the outer query.
        const QString to = QString::fromUtf8(QUrl::toPercentEncoding(target));
        ASSERT_EQ(loadAndWait(server.url(QString::fromUtf8(route) + QStringLiteral("?to=") + to)), std::optional(true));
        // The page resolves the relative target against the server's origin, so the full address
        // is expected here.
        EXPECT_TRUE(waitUntil([&] { return view->url() == server.url(target); }, 5000))
            << view->url().toString().toStdString();
        EXPECT_TRUE(waitUntil([&] { return view->title() == QStringLiteral("第二页"); }, 5000));
        EXPECT_EQ(server.requestCount("GET", QStringLiteral("/second")), 1);
        EXPECT_TRUE(refused.isEmpty());
    }
}

TEST_F(EngineWebViewTest, InlineFramesOfAPageAreNotRefused)
{
    // In place before the load, because the page's script adds its frames while the document is
    // still being parsed.
    QSignalSpy refused(view.get(), &fw::WebView::navigationRefused);
    ASSERT_EQ(loadAndWait(server.url(QStringLiteral("/framed"))), std::optional(true));
    testsupport::spinEvents(300);
    // Blank and srcdoc frames never leave the page's origin.
    EXPECT_EQ(refused.size(), 0);
}

} // namespace
