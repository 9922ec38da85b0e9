// Network pictures: the shared loader's retries and fall-backs, and what ExImage shows for them.
#include "widgets/widgets_b_fixture.h"

#include "support/fake_server.h"
#include "support/test_env.h"
#include "widgets/default_avatar_widget.h"
#include "widgets/ex_image.h"
#include "widgets/photo_browser.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>

using testsupport::FakeServer;
using testsupport::Response;
using widgetsb::pngBytes;

namespace {

// True for every state but loading, so loaded, failed and none all end a wait. Callers therefore
// check the exact state afterwards.
bool settled(const ExImage &image)
{
    return image.loadState() != ExImage::LoadState::loading;
}

// Googletest builds a new fixture for each test, so each one gets its own server and its request
// counts start from nothing. Images local to a test body are destroyed before this member.
class NetworkImage : public widgetsb::WidgetsFixture {
protected:
    FakeServer server;
};

} // namespace

TEST_F(NetworkImage, PictureBytesAreShownFramedInACircle)
{
    server.on("GET", "/avatar.png", Response::png(pngBytes(QColor(200, 30, 40))));
    ExImage image(ExImageType::bigAvatar, {}, server.url("/avatar.png").toString());
    EXPECT_EQ(image.size(), QSize(120, 120));
    // No events have been processed since the constructor, so the load cannot have finished yet
    // and the state is still loading.
    EXPECT_EQ(image.loadState(), ExImage::LoadState::loading);
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(image); }));

    ASSERT_EQ(image.loadState(), ExImage::LoadState::loaded);
    // The picture keeps its own 64 × 48 pixels. The 120 × 120 checked above is the widget's size
    // when no width or height is passed.
    EXPECT_EQ(image.image().size(), QSize(64, 48));
    const QImage shot = image.grab().toImage();
    EXPECT_EQ(shot.pixelColor(60, 60), QColor(200, 30, 40));
    // Outside the circle, in the corner, nothing is painted.
    EXPECT_EQ(shot.pixelColor(3, 3).alpha(), 0);
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(NetworkImage, ServerErrorsAreRetriedOneTenthOfASecondApart)
{
    const QByteArray ok = pngBytes(Qt::blue);
    // Two errors and then the picture: the load succeeds only if the loader asks a third time, and
    // the bytes of the first two answers must not end it.
    server.onSequence("GET", "/flaky.png", {Response::text(500, "boom"), Response::text(500, "boom"), Response::png(ok)});
    QList<qint64> arrivals;
    QElapsedTimer clock;
    clock.start();
    // Connected before the image exists, so the very first request is recorded too. All arrivals
    // are read from one clock, which makes neighbouring entries comparable.
    QObject::connect(&server, &FakeServer::requestReceived, &server, [&] { arrivals.append(clock.elapsed()); });

    ExImage image(ExImageType::bigAvatar, {}, server.url("/flaky.png").toString());
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(image); }));

    EXPECT_EQ(image.loadState(), ExImage::LoadState::loaded);
    ASSERT_EQ(arrivals.size(), 3);
    // Starts at 1 because a gap needs the arrival before it: three requests give two gaps. Only a
    // lower bound is checked, with 10 ms of slack for timer accuracy, so a slow machine does not
    // fail the test.
    for (int i = 1; i < arrivals.size(); ++i)
        EXPECT_GE(arrivals[i] - arrivals[i - 1], NetworkImageCache::retryDelayMs - 10) << "retry " << i;
}

TEST_F(NetworkImage, FailuresEndInTheReloadSignAndNeverThrow)
{
    // The request count tells the two kinds of failure apart: 1 means the loader gave up after the
    // first answer, 1 + maxRetries means the first attempt and every retry were used. The
    // truncated case keeps 40 bytes, enough for the PNG signature and header chunk but no pixel
    // data.
    struct Case {
        const char *name;
        Response response;
        int expectedRequests;
    };
    // Bytes that are not a picture cannot get better by asking again; server errors can.
    const QList<Case> cases = {
        {"garbage", Response::text("this is not a picture"), 1},
        {"truncated png", Response::png(pngBytes(Qt::red).left(40)), 1},
        {"empty body", Response::png(QByteArray()), 1},
        {"always 404", Response::text(404, "missing"), 1 + NetworkImageCache::maxRetries},
        {"always 503", Response::text(503, "busy"), 1 + NetworkImageCache::maxRetries},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The server is shared by all cases, so its count is reset for expectedRequests to apply
        // to this case alone.
        server.clearRequests();
        // Each case gets an address of its own, such as /fail/empty_body.png, so nothing the
        // loader remembers about one address can affect the next case.
        const QString path = QStringLiteral("/fail/%1.png").arg(QString::fromLatin1(c.name).replace(' ', '_'));
        server.on("GET", path, c.response);
        ExImage image(ExImageType::bigAvatar, {}, server.url(path).toString());
        ASSERT_TRUE(testsupport::waitUntil([&] { return settled(image); }));
        EXPECT_EQ(image.loadState(), ExImage::LoadState::failed);
        EXPECT_FALSE(image.lastError().isEmpty());
        EXPECT_TRUE(image.image().isNull());
        EXPECT_EQ(server.requestCount(), c.expectedRequests);
    }
}

TEST_F(NetworkImage, ServerThatNeverAnswersFailsAfterEveryAttemptTimedOut)
{
    // Set before the image is built, since its load starts at once. A short limit keeps the whole
    // run of attempts well inside the 8000 ms wait below.
    NetworkImageCache::instance().setAttemptTimeoutMs(300);
    server.on("GET", "/silent.png", Response::neverAnswer());
    QElapsedTimer elapsed;
    elapsed.start();
    ExImage image(ExImageType::bigAvatar, {}, server.url("/silent.png").toString());
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(image); }, 8000));

    EXPECT_EQ(image.loadState(), ExImage::LoadState::failed);
    EXPECT_EQ(server.requestCount(), 1 + NetworkImageCache::maxRetries);
    // Each attempt has to run into its own 300 ms limit, so the total is at least attempts × 300.
    // Pauses between attempts only add to that, which is why this is a lower bound.
    EXPECT_GE(elapsed.elapsed(), (1 + NetworkImageCache::maxRetries) * 300);
}

TEST_F(NetworkImage, TappingTheReloadSignLoadsAgainAndCanSucceed)
{
    // A text body is not a picture, so this load ends after one request without retries. That is
    // what makes the final count exactly 2: one request per load.
    server.on("GET", "/later.png", Response::text("not yet"));
    ExImage image(ExImageType::bigAvatar, {}, server.url("/later.png").toString());
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(image); }));
    ASSERT_EQ(image.loadState(), ExImage::LoadState::failed);
    // The sign is the Wi-Fi-off icon, 70 % of the width, in dark grey.
    EXPECT_EQ(image.reloadSignRect().width(), 84);
    const QImage failed = image.grab().toImage();
    // The colour is compared exactly, alpha included, so the sampled point must lie in a solid
    // part of the icon and not on a smoothed edge.
    EXPECT_EQ(failed.pixelColor(60, 85).rgba(), 0xFF363636u);

    // The answer for the same path is replaced before the tap, so the second load can only succeed
    // by really asking the server again.
    server.on("GET", "/later.png", Response::png(pngBytes(Qt::green)));
    QTest::mouseClick(&image, Qt::LeftButton, {}, image.reloadSignRect().center().toPoint());
    // The click is delivered synchronously, so the new load must have put the state back to
    // loading before mouseClick returned.
    EXPECT_EQ(image.loadState(), ExImage::LoadState::loading);
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(image); }));
    EXPECT_EQ(image.loadState(), ExImage::LoadState::loaded);
    EXPECT_EQ(server.requestCount(), 2);
}

TEST_F(NetworkImage, OneDownloadServesEveryImageOfTheSameAddress)
{
    // The delay keeps the first download under way while the second image asks for the same
    // address, so the two have to share a running request.
    server.on("GET", "/shared.png", Response::png(pngBytes(Qt::yellow)).withDelay(100));
    const QString url = server.url("/shared.png").toString();
    ExImage first(ExImageType::bigAvatar, {}, url);
    // The different size shows that sharing goes by address and does not depend on how large the
    // picture is displayed.
    ExImage second(ExImageType::bigAvatar, {}, url, {}, 60.0, 60.0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(first) && settled(second); }));
    EXPECT_EQ(first.loadState(), ExImage::LoadState::loaded);
    EXPECT_EQ(second.loadState(), ExImage::LoadState::loaded);

    // Built after the download has ended, so this covers the other half: a finished picture is
    // reused as well, and the count stays at 1.
    ExImage third(ExImageType::bigAvatar, {}, url);
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(third); }));
    EXPECT_EQ(third.loadState(), ExImage::LoadState::loaded);
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(NetworkImage, AddressesThatAreNotHttpFailWithoutARequest)
{
    // Two schemes other than http, and an http address without a host. The loader is called
    // directly, so the error is seen in its result and not through a widget.
    for (const QString &bad : {QStringLiteral("ftp://127.0.0.1/a.png"), QStringLiteral("file:///etc/passwd"),
                               QStringLiteral("http://")}) {
        SCOPED_TRACE(bad.toStdString());
        const ImageLoadResult result = runTask(NetworkImageCache::instance().load(QUrl(bad)));
        EXPECT_FALSE(result.ok());
        EXPECT_FALSE(result.error.isEmpty());
    }
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(NetworkImage, RelativeAddressesGetTheServerBase)
{
    server.on("GET", "/uploads/me.png", Response::png(pngBytes(Qt::cyan)));
    const QString base = server.baseUrl();
    // The base is captured by value because the loader keeps the resolver beyond this statement.
    // Complete addresses pass through unchanged.
    NetworkImageCache::setHostResolver([base](const QString &address) {
        return address.startsWith(QLatin1String("http")) ? address : base + address;
    });
    ExImage image(ExImageType::bigAvatar, {}, QStringLiteral("/uploads/me.png"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(image); }));
    // The resolver is static state of the loader, so it is cleared to keep it from completing
    // addresses in later tests.
    NetworkImageCache::setHostResolver({});

    EXPECT_EQ(image.resolvedUrl(), base + "/uploads/me.png");
    EXPECT_EQ(image.loadState(), ExImage::LoadState::loaded);
    EXPECT_EQ(server.lastRequest().path, QStringLiteral("/uploads/me.png"));
}

TEST_F(NetworkImage, SourcesChooseFileFirstAndTheGeneratedAvatarLast)
{
    const QString file = QDir(testenv::artefactDir("widgets")).filePath("local_source.png");
    ASSERT_TRUE(QImage::fromData(pngBytes(Qt::magenta)).save(file));
    // Registered though it should never be fetched: a picture from here would show black at the
    // centre instead of magenta.
    server.on("GET", "/unused.png", Response::png(pngBytes(Qt::black)));

    ExImage both(ExImageType::bigAvatar, file, server.url("/unused.png").toString());
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(both); }));
    EXPECT_EQ(both.loadState(), ExImage::LoadState::loaded);
    EXPECT_EQ(both.grab().toImage().pixelColor(60, 60), QColor(Qt::magenta));

    // With neither file nor address there is nothing to load, so the state is none at once and no
    // wait is needed. The generated avatar takes the 90 given as the width and height.
    ExImage neither(ExImageType::bigAvatar, {}, {}, {}, 90.0, 90.0);
    EXPECT_EQ(neither.loadState(), ExImage::LoadState::none);
    auto *avatar = neither.findChild<DefaultAvatarWidget *>();
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->diameter(), 90);
    EXPECT_EQ(avatar->avatarStyle(), DefaultAvatarStyle::gradient);

    // A file path that cannot be read still counts as a source: the result is failed, not the
    // generated avatar.
    ExImage missing(ExImageType::bigAvatar, QStringLiteral("/no/such/file.png"), {});
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(missing); }));
    EXPECT_EQ(missing.loadState(), ExImage::LoadState::failed);
    // Gives a stray request time to reach the server before the count is expected to be zero.
    testsupport::spinEvents(50);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(NetworkImage, TapOpensTheBrowserUnlessATapActionIsGiven)
{
    fw::AppWindow &shown = openWindow();
    server.on("GET", "/tap.png", Response::png(pngBytes(Qt::darkGreen)));
    const QString url = server.url("/tap.png").toString();

    int taps = 0;
    // The route host is the parent and so owns the widget, which is why it is created with new and
    // not deleted here.
    auto *withAction = new ExImage(ExImageType::bigAvatar, {}, url, [&] { ++taps; }, {}, {}, shown.routeHost());
    QTest::mouseClick(withAction, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(shown.modalLayer()->hasOpen());

    auto *plain = new ExImage(ExImageType::bigAvatar, {}, url, {}, {}, {}, shown.routeHost());
    QTest::mouseClick(plain, Qt::LeftButton, {}, QPoint(60, 60));
    // Unlike the tap action, which has run by the time mouseClick returns, the browser is given
    // time to open.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown.modalLayer()->hasOpen(); }));
    auto *browser = qobject_cast<PhotoBrowser *>(shown.modalLayer()->topContent());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->items(), (QList<PhotoItem>{PhotoItem{url, {}}}));
    EXPECT_EQ(browser->geometry().size(), shown.size());
}

TEST_F(NetworkImage, APictureSeenOnceComesFromTheDiskCacheNextTime)
{
    server.on("GET", "/cached.png", Response::png(pngBytes(Qt::darkBlue)));
    const QUrl url = server.url("/cached.png");
    ASSERT_TRUE(runTask(NetworkImageCache::instance().load(url)).ok());
    // With the memory copy gone and the count still 1 at the end, the second load can only have
    // been answered from disk.
    NetworkImageCache::instance().clearMemory();
    const ImageLoadResult again = runTask(NetworkImageCache::instance().load(url));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.image.pixelColor(1, 1), QColor(Qt::darkBlue));
    EXPECT_EQ(server.requestCount(), 1);
}
