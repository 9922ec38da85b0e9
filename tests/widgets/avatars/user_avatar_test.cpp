// The user avatar: its order of choices, network pictures and fall-backs, and following the
// signed-in user (also for the generated avatar, the image control and the home app bar).
#include "widgets/widgets_c_fixture.h"

#include "support/fake_server.h"
#include "widgets/app_bar_factory.h"
#include "widgets/default_avatar_widget.h"
#include "widgets/ex_image.h"
#include "widgets/progress_spinner.h"
#include "widgets/unified_app_bar.h"
#include "widgets/user_avatar.h"
#include "widgets/vip_glowing_avatar.h"

#include <QSignalSpy>

using testsupport::FakeServer;
using testsupport::Response;
using widgetsc::near;
using widgetsc::pngBytes;

namespace {

// True once the avatar has left the loading state, whichever way the load ended: a shown picture
// and a generated avatar both count. Waits on it are therefore followed by a check of the exact
// state. An avatar that never had an address to load is settled from the start.
bool settled(const UserAvatar &avatar)
{
    return avatar.state() != UserAvatar::State::loading;
}

class UserAvatarTest : public widgetsc::WidgetsCFixture {
protected:
    // GoogleTest builds a new fixture object for each test, so routes and request counts start
    // afresh every time. Avatars are locals of the test body and are destroyed before this server,
    // so none outlives the address it loads from.
    FakeServer server;
};

TEST_F(UserAvatarTest, PictureLoadsBehindACentredSpinnerAndCoversTheCircle)
{
    // A wide picture: covering a square crops its sides, so the centre column is what shows.
    QImage wide(90, 30, QImage::Format_ARGB32);
    wide.fill(QColor(20, 160, 60));
    // Only columns 0 to 29 turn blue. Covering a 40 px square scales 90x30 by 40/30 to 120x40 and
    // cuts 40 px from each side, which leaves source columns 30 to 59, just clear of the blue.
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 30; ++y)
            wide.setPixelColor(x, y, Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    wide.save(&buffer, "PNG");
    // The delay holds the answer back so that the loading state and its spinner can be inspected
    // before the picture arrives.
    server.on("GET", "/me.png", Response::png(bytes).withDelay(80));

    UserAvatar avatar(40, 40, server.url("/me.png").toString());
    avatar.show();
    EXPECT_EQ(avatar.size(), QSize(40, 40));
    ASSERT_EQ(avatar.state(), UserAvatar::State::loading);
    ASSERT_TRUE(avatar.spinner());
    EXPECT_TRUE(avatar.spinner()->isVisible());
    EXPECT_EQ(avatar.spinner()->geometry(), QRect(14, 14, 12, 12)); // 30% of 40, centred
    EXPECT_EQ(avatar.spinner()->strokeWidth(), 2);
    // While the load is still open there is no generated avatar at all, not merely a hidden one;
    // code reading fallback() has to expect null here.
    EXPECT_EQ(avatar.fallback(), nullptr);

    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(avatar); }));
    ASSERT_EQ(avatar.state(), UserAvatar::State::picture);
    EXPECT_FALSE(avatar.spinner()->isVisible());
    // The picture is kept at its source size. Scaling and cropping belong to painting, which is
    // why they are checked on the grabbed pixels below.
    EXPECT_EQ(avatar.image().size(), QSize(90, 30));
    const QImage shot = avatar.grab().toImage();
    // Both probes must be green. Widget column 4 maps to source column (4 + 40) / 1.33 = 33 when
    // the picture covers the square; if it were squeezed to fit instead, it would map to column 9
    // and show blue.
    EXPECT_TRUE(near(shot.pixelColor(20, 20), QColor(20, 160, 60), 2));
    // The left third (blue) is cropped away by covering; the corners are outside the circle.
    EXPECT_TRUE(near(shot.pixelColor(4, 20), QColor(20, 160, 60), 2));
    // The point (1, 1) lies about 27 px from the centre (20, 20), beyond the 20 px radius, so
    // nothing may be painted there.
    EXPECT_EQ(shot.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(UserAvatarTest, ARelativeAddressIsCompletedWithTheServerBase)
{
    server.on("GET", "/uploads/avatar/7.png", Response::png(pngBytes(Qt::cyan)));
    // The base has to be set before the avatar is built, because construction already resolves the
    // address and starts the load.
    Api::baseUrl = server.baseUrl();
    UserAvatar avatar(32, 32, QStringLiteral("/uploads/avatar/7.png"));
    EXPECT_EQ(avatar.resolvedUrl(), server.baseUrl() + "/uploads/avatar/7.png");
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(avatar); }));
    EXPECT_EQ(avatar.state(), UserAvatar::State::picture);
    EXPECT_EQ(server.lastRequest().path, QStringLiteral("/uploads/avatar/7.png"));
}

TEST_F(UserAvatarTest, AFailingAddressEndsInTheGeneratedAvatarOfTheRightPerson)
{
    server.on("GET", "/broken.png", Response::text(404, "gone"));
    publishUser(UserInfoBean{.userId = QStringLiteral("u-42"), .nickname = QStringLiteral("mila")});
    // The device identity is read up front because it is the expected colour seed for a followed
    // user whose record carries no id.
    const QString uuid = UserManager::instance().getUuid();

    // One row of constructor arguments and the result expected from them. An empty optional means
    // the argument was not given, and follow is what the avatar is told, whereas fallbackFollows
    // is what the generated widget inside it reports.
    struct Case {
        const char *label;
        std::optional<QString> name;
        std::optional<QString> seed;
        bool follow;
        std::optional<QString> userId; ///< of the signed-in record
        QString character;
        QString seedUsed;
        bool fallbackFollows;
    };
    // A given name or seed beats the signed-in user even with follow set. A seed without a name
    // gives "U" rather than the "M" of mila. Only the last row, with nothing given and follow off,
    // leaves the generated widget to follow the user by itself; in the other rows it is the outer
    // avatar that settles name and seed.
    const QList<Case> cases = {
        {"GivenNameAndSeed", QStringLiteral("李雷"), QStringLiteral("s-1"), true, QStringLiteral("u-42"), "李", "s-1", false},
        {"GivenSeedOnly", std::nullopt, QStringLiteral("s-2"), false, QStringLiteral("u-42"), "U", "s-2", false},
        {"FollowingTheUser", std::nullopt, std::nullopt, true, QStringLiteral("u-42"), "M", "u-42", false},
        {"FollowingAUserWithoutId", std::nullopt, std::nullopt, true, std::nullopt, "M", uuid, false},
        {"NothingGivenFollowsByItself", std::nullopt, std::nullopt, false, QStringLiteral("u-42"), "M", "u-42", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The record is published before the avatar is built, since the id differs between rows
        // and the avatar picks its name and seed from the current record.
        publishUser(UserInfoBean{.userId = c.userId, .nickname = QStringLiteral("mila")});
        UserAvatar avatar(48, 48, server.url("/broken.png").toString(), c.name, c.seed, c.follow);
        // A failing address settles only after its retries are used up, hence the longer limit.
        ASSERT_TRUE(testsupport::waitUntil([&] { return settled(avatar); }, 8000));
        ASSERT_EQ(avatar.state(), UserAvatar::State::generated);
        ASSERT_TRUE(avatar.fallback());
        EXPECT_EQ(avatar.fallback()->character(), c.character);
        // The seed is visible only through the palette index it yields, so the expected index is
        // computed with the same function.
        EXPECT_EQ(avatar.fallback()->index(), DefaultAvatarWidget::colorIndex(c.seedUsed));
        EXPECT_EQ(avatar.fallback()->followsCurrentUser(), c.fallbackFollows);
        EXPECT_EQ(avatar.fallback()->avatarStyle(), DefaultAvatarStyle::gradient);
        EXPECT_TRUE(avatar.image().isNull());
        // Never a broken picture: the generated avatar covers the circle's middle.
        const QImage shot = avatar.grab().toImage();
        EXPECT_EQ(shot.pixelColor(24, 24).alpha(), 255);
    }
    // Each avatar makes one first attempt plus maxRetries more. Multiplying by the number of rows
    // also shows that a failure is not remembered: the next avatar asks the server again for the
    // same address.
    EXPECT_EQ(server.requestCount("GET", "/broken.png"), (1 + NetworkImageCache::maxRetries) * int(cases.size()));
}

TEST_F(UserAvatarTest, ChoosesAddressThenNameOrSeedThenTheUserThenAFollowingDefault)
{
    server.on("GET", "/given.png", Response::png(pngBytes(Qt::red)));
    server.on("GET", "/user.png", Response::png(pngBytes(Qt::green)));
    publishUser(UserInfoBean{.userId = QStringLiteral("u-1"),
                             .avatar = server.url("/user.png").toString(),
                             .nickname = QStringLiteral("王芳")});

    UserAvatar addressFirst(40, 40, server.url("/given.png").toString(), QStringLiteral("zoe"), QStringLiteral("z"), true);
    // The record does have a picture, yet the given name wins over it although this avatar follows
    // the user.
    UserAvatar nameBeforeUser(40, 40, QString(), QStringLiteral("zoe"), std::nullopt, true);
    UserAvatar userPicture(40, 40, std::nullopt, std::nullopt, std::nullopt, true);
    UserAvatar plainDefault(40, 40, QString());
    // Only these two have an address to load; the other two must be generated without any wait.
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(addressFirst) && settled(userPicture); }));

    EXPECT_EQ(addressFirst.state(), UserAvatar::State::picture);
    EXPECT_EQ(addressFirst.resolvedUrl(), server.url("/given.png").toString());

    // An empty address counts as none.
    ASSERT_EQ(nameBeforeUser.state(), UserAvatar::State::generated);
    EXPECT_EQ(nameBeforeUser.fallback()->character(), "Z");
    // The missing seed stays missing: the index comes from the empty optional and not from the id
    // "u-1" of the followed user.
    EXPECT_EQ(nameBeforeUser.fallback()->index(), DefaultAvatarWidget::colorIndex(std::nullopt));

    EXPECT_EQ(userPicture.state(), UserAvatar::State::picture);
    EXPECT_EQ(userPicture.resolvedUrl(), server.url("/user.png").toString());

    // Without follow the user's picture is not taken, even though the record has one. Only the
    // initial and the colour come from the user, through the generated widget.
    ASSERT_EQ(plainDefault.state(), UserAvatar::State::generated);
    EXPECT_TRUE(plainDefault.fallback()->followsCurrentUser());
    EXPECT_EQ(plainDefault.fallback()->character(), "王");
}

TEST_F(UserAvatarTest, FollowingAvatarRebuildsOnSignInProfileEditAndSignOut)
{
    server.on("GET", "/uploads/me.png", Response::png(pngBytes(Qt::magenta)));
    Api::baseUrl = server.baseUrl();
    publishUser(UserInfoBean{.userId = QStringLiteral("u-7"), .nickname = QStringLiteral("李雷")});

    UserAvatar avatar(40, 40, std::nullopt, std::nullopt, std::nullopt, true);
    // No wait is needed, because a record without a picture address leads straight to the
    // generated avatar.
    ASSERT_EQ(avatar.state(), UserAvatar::State::generated);
    EXPECT_EQ(avatar.fallback()->character(), "李");
    EXPECT_EQ(avatar.fallback()->index(), DefaultAvatarWidget::colorIndex(QStringLiteral("u-7")));

    // Profile edit: a relative picture address.
    publishUser(UserInfoBean{.userId = QStringLiteral("u-7"), .avatar = QStringLiteral("/uploads/me.png"),
                             .nickname = QStringLiteral("李雷")});
    // Checked directly after publishing: the avatar must already have dropped the generated state
    // and begun the new load.
    EXPECT_EQ(avatar.state(), UserAvatar::State::loading);
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(avatar); }));
    ASSERT_EQ(avatar.state(), UserAvatar::State::picture);
    EXPECT_EQ(avatar.resolvedUrl(), server.baseUrl() + "/uploads/me.png");
    EXPECT_TRUE(near(avatar.grab().toImage().pixelColor(20, 20), Qt::magenta, 2));

    // The same record published again reloads nothing.
    QSignalSpy states(&avatar, &UserAvatar::stateChanged);
    publishUser(UserInfoBean{.userId = QStringLiteral("u-7"), .avatar = QStringLiteral("/uploads/me.png"),
                             .nickname = QStringLiteral("李雷")});
    // Running the event loop gives queued work a chance to appear; without it, the zero count
    // would prove little.
    testsupport::spinEvents(20);
    EXPECT_EQ(states.count(), 0);
    // The total covers the whole test so far: one request for the edited profile, none for the
    // first record and none for the repeat.
    EXPECT_EQ(server.requestCount(), 1);

    // Sign-out: the empty record gives "U" and the device identity as seed.
    publishUser(UserInfoBean{});
    ASSERT_EQ(avatar.state(), UserAvatar::State::generated);
    EXPECT_EQ(avatar.fallback()->character(), "U");
    EXPECT_EQ(avatar.fallback()->index(), DefaultAvatarWidget::colorIndex(UserManager::instance().getUuid()));
    EXPECT_TRUE(avatar.image().isNull());
}

TEST_F(UserAvatarTest, ALoadOvertakenByAChangeNoLongerDecidesWhatIsShown)
{
    server.on("GET", "/slow.png", Response::png(pngBytes(Qt::yellow)).withDelay(300));
    publishUser(UserInfoBean{.userId = QStringLiteral("u-1"), .avatar = server.url("/slow.png").toString()});
    UserAvatar avatar(40, 40, std::nullopt, std::nullopt, std::nullopt, true);
    ASSERT_EQ(avatar.state(), UserAvatar::State::loading);

    // The new record has no picture address, so the avatar must switch at once while the old
    // request is still open.
    publishUser(UserInfoBean{.userId = QStringLiteral("u-1"), .nickname = QStringLiteral("anna")});
    ASSERT_EQ(avatar.state(), UserAvatar::State::generated);
    // Makes sure the slow request really reached the server; otherwise there would be no late
    // answer to ignore and the checks below would pass without testing anything.
    ASSERT_TRUE(server.waitForRequests(1));
    // 450 ms outlasts the 300 ms delay, so the overtaken answer has had time to come in before the
    // state is checked again.
    testsupport::spinEvents(450);
    EXPECT_EQ(avatar.state(), UserAvatar::State::generated);
    EXPECT_EQ(avatar.fallback()->character(), "A");
    EXPECT_TRUE(avatar.image().isNull());
}

TEST_F(UserAvatarTest, AvatarsWithoutNameOrSeedFollowTheSignedInUser)
{
    publishUser(UserInfoBean{.userId = QStringLiteral("u-9"), .nickname = QStringLiteral("жанна")});
    DefaultAvatarWidget generated(40);
    DefaultAvatarWidget named(40, QStringLiteral("zoe"));
    ExImage image(ExImageType::bigAvatar, QString(), QString());
    // The image control has no address, so it holds a generated avatar as a child. The same
    // pointer is used after the next sign-in, which requires the control to update that child and
    // not replace it.
    auto *imageAvatar = image.findChild<DefaultAvatarWidget *>();
    ASSERT_TRUE(imageAvatar);
    const QList<DefaultAvatarWidget *> following = {&generated, imageAvatar};

    for (const DefaultAvatarWidget *a : following) {
        // The initial is upper-cased beyond ASCII as well: "ж" becomes "Ж".
        EXPECT_EQ(a->character(), "Ж");
        EXPECT_EQ(a->index(), DefaultAvatarWidget::colorIndex(QStringLiteral("u-9")));
    }
    publishUser(UserInfoBean{.userId = QStringLiteral("u-10"), .nickname = QStringLiteral("bob")});
    for (const DefaultAvatarWidget *a : following) {
        EXPECT_EQ(a->character(), "B");
        EXPECT_EQ(a->index(), DefaultAvatarWidget::colorIndex(QStringLiteral("u-10")));
    }
    // A given name cuts the widget off from the user: neither sign-in changed its letter or its
    // seedless colour.
    EXPECT_EQ(named.character(), "Z");
    EXPECT_EQ(named.index(), DefaultAvatarWidget::colorIndex(std::nullopt));

    // Signed out: no id gives the seed of the empty text, an empty nickname "U".
    publishUser(UserInfoBean{});
    EXPECT_EQ(generated.character(), "U");
    // This differs from UserAvatar, which falls back to the device identity when the followed
    // record has no id.
    EXPECT_EQ(generated.index(), DefaultAvatarWidget::colorIndex(QString()));
}

TEST_F(UserAvatarTest, HomeBarRingsAFollowingUserAvatar)
{
    server.on("GET", "/me.png", Response::png(pngBytes(QColor(10, 90, 200))));
    publishUser(UserInfoBean{.userId = QStringLiteral("u-3"), .nickname = QStringLiteral("li")});
    std::unique_ptr<UnifiedAppBar> bar(AppBarFactory::home({}, {}));
    bar->resize(640, UnifiedAppBar::barHeight);
    bar->show();

    // qobject_cast yields null for another type, so the assertions on ring and avatar check the
    // nesting before either pointer is used.
    auto *ring = qobject_cast<VipGlowingAvatar *>(bar->avatar());
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->size(), QSize(40, 40));
    auto *avatar = qobject_cast<UserAvatar *>(ring->child());
    ASSERT_TRUE(avatar);
    // The 40 px ring leaves 4 px on every side: 40 - 2 * 4 = 32.
    EXPECT_EQ(avatar->geometry(), QRect(4, 4, 32, 32));
    ASSERT_EQ(avatar->state(), UserAvatar::State::generated);
    EXPECT_EQ(avatar->fallback()->character(), "L");
    // The stand-in fits the 32 px circle inside the ring.
    EXPECT_EQ(avatar->fallback()->geometry(), QRect(0, 0, 32, 32));

    // The avatar pointer taken earlier stays in use, so a profile edit has to reach the existing
    // avatar inside the ring without the bar building a new one.
    publishUser(UserInfoBean{.userId = QStringLiteral("u-3"), .avatar = server.url("/me.png").toString(),
                             .nickname = QStringLiteral("li")});
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(*avatar); }));
    EXPECT_EQ(avatar->state(), UserAvatar::State::picture);
    const QImage shot = ring->grab().toImage();
    EXPECT_TRUE(near(shot.pixelColor(20, 20), QColor(10, 90, 200), 2));
    // Column 2 lies in the 4 px border left of the avatar, so this pixel belongs to the ring; its
    // tolerance is much wider than the picture's.
    EXPECT_TRUE(near(shot.pixelColor(2, 20), QColor::fromRgba(0xFFFFE082), 30));
}

} // namespace
