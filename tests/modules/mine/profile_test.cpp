/*
 * Checks how gender numbers, gender options, icons, user profiles and the feature tiles are read,
 * built and stored. The plain tests call lookups and parsers directly; the fixture tests register
 * an answer on the fake server or sign a user in, then run a service coroutine to its end with
 * runTask. The services are process-wide singletons, so a signed-in record, a registered answer or
 * a statistics source stays in force until it is replaced, and later assertions often rely on what
 * an earlier step left behind.
 */
#include "modules/login/account_fixture.h"

#include "modules/mine/models/gender_option_dto.h"
#include "modules/mine/models/user_gender.h"
#include "modules/mine/models/user_profile.h"
#include "modules/mine/services/gender_icons.h"
#include "modules/mine/services/gender_service.h"
#include "modules/mine/services/user_profile_service.h"

namespace {

// Keeps the order of the list, so comparing the result checks ordering as well as content.
QStringList names(const QList<GenderOptionDto> &options)
{
    QStringList out;
    for (const auto &o : options)
        out << o.name;
    return out;
}

// Adds a way to sign in with a chosen user record, and keeps a statistics source installed by one
// test from reaching the next.
class ProfileTest : public AccountTest {
protected:
    void TearDown() override
    {
        // The service outlives the test, while an installed source may capture a local of the test
        // body by reference. Clearing it here also covers a test that leaves early through a
        // failed ASSERT.
        UserProfileService::instance().setStatisticsSource({});
        AccountTest::TearDown();
    }

    // Logs in with a token, then waits until the record is saved, so the next service call already
    // sees it. Calling it again replaces the record, which the table-driven tests use to start
    // each row afresh.
    void signIn(UserInfoBean user)
    {
        AuthService::to().login(QStringLiteral("tok-profile"));
        runTask(UserManager::instance().saveLoginUserInfo(user));
    }
};

} // namespace

TEST(UserGender, NumbersOutsideTheTableAreUnknown)
{
    // The known numbers have gaps: 3 lies inside the range yet means unknown, and 36 is just past
    // genderHarmony at 35. A missing number and a negative one end in the same value.
    const std::pair<std::optional<qint64>, UserGender> cases[] = {
        {0, UserGender::female},  {1, UserGender::male},           {2, UserGender::other},
        {3, UserGender::unknown}, {24, UserGender::transgender},   {35, UserGender::genderHarmony},
        {36, UserGender::unknown}, {-1, UserGender::unknown},      {std::nullopt, UserGender::unknown},
    };
    // The -999 only labels the missing number in a failure message, where -1 would be confused
    // with the real -1 row.
    for (const auto &[index, gender] : cases)
        EXPECT_EQ(userGenderFromIndex(index), gender) << index.value_or(-999);
    EXPECT_EQ(userGenderIndex(UserGender::genderHarmony), 35);
    EXPECT_EQ(userGenderName(UserGender::attackHelicopter), QStringLiteral("attackHelicopter"));
    EXPECT_EQ(userGenderText(UserGender::male), QStringLiteral("UserGender.male"));
    EXPECT_EQ(builtInGenderLabel(UserGender::other)->label, QStringLiteral("其他"));
    EXPECT_FALSE(builtInGenderLabel(UserGender::unknown));
}

TEST(GenderOptions, RecordsReadDefaultsAndRefuseWrongTypes)
{
    // Name and colour are left out on purpose: the name must become an empty string and the colour
    // black.
    const GenderOptionDto dto = GenderOptionDto::fromJson(
        Json::parse(R"({"code":24,"description":"跨性别","category":"现代","icon":"mdi-gender-transgender"})"));
    EXPECT_EQ(dto.code, 24);
    EXPECT_EQ(dto.name, QString());
    EXPECT_EQ(dto.description, QStringLiteral("跨性别"));
    EXPECT_EQ(dto.color, QStringLiteral("#000000"));
    EXPECT_EQ(GenderIcons::fromString(dto.icon), GenderIcon::transgender);
    EXPECT_EQ(GenderOptionDto::fromJson(Json::parse("{}")).code, 0) << "no code reads as female's";
    // Compared as text, so the key order counts too, and defaults are written out instead of being
    // dropped.
    EXPECT_EQ(dto.toJson().dump(),
              R"({"code":24,"name":"","description":"跨性别","category":"现代","icon":"mdi-gender-transgender","color":"#000000"})");
    // Numbers are not coerced: the text "5" is not converted and 5.5 is not truncated; both throw.
    EXPECT_THROW(GenderOptionDto::fromJson(Json::parse(R"({"code":"5"})")), JsonDecodeError);
    EXPECT_THROW(GenderOptionDto::fromJson(Json::parse(R"({"code":5.5})")), JsonDecodeError);
    EXPECT_THROW(GenderOptionDto::fromJson(Json::parse(R"({"name":7})")), JsonDecodeError);
}

TEST(GenderOptions, IconNamesAreNormalisedBeforeTheLookup)
{
    // Letter case, surrounding spaces and the "mdi-" prefix make no difference. An unknown name,
    // an empty one and a bare prefix fall back to person.
    const std::pair<const char *, GenderIcon> cases[] = {
        {"MDI-Gender-Female", GenderIcon::female}, {"  gender-female  ", GenderIcon::female}, {"Baby", GenderIcon::childCare},
        {"mdi-rocket", GenderIcon::rocketLaunch},  {"paw", GenderIcon::pets},                 {"sports-esports", GenderIcon::sportsEsports},
        {"dragon", GenderIcon::person},           {"", GenderIcon::person},                  {"mdi-", GenderIcon::person},
    };
    for (const auto &[name, icon] : cases)
        EXPECT_EQ(GenderIcons::fromString(QString::fromLatin1(name)), icon) << name;
    EXPECT_EQ(GenderIcons::materialName(GenderIcon::childCare), QStringLiteral("child_care"));
}

TEST_F(ProfileTest, GenderOptionsComeFromTheServerOrNotAtAll)
{
    const QString path = QStringLiteral("/api/gender/options");
    // Sets what the options path returns from now on, so it has to run before the service call it
    // is meant for.
    auto answer = [&](const char *body) { server->on("GET", path, testsupport::Response::json(QByteArray(body))); };
    GenderService &service = GenderService::instance();

    // The modern group comes first in this answer but last in the expected lists, which shows that
    // the service does not simply follow the order of the keys.
    answer(R"({"success":true,"code":0,"data":{"modernGenderIdentities":[{"code":25,"name":"非二元","category":"现代","description":"Non-binary GENDER"}],
               "traditionalGenders":[{"code":0,"name":"女","category":"传统"},{"code":1,"name":"男","category":"传统"}],
               "creativeGenders":[{"code":8,"name":"外星人","category":"创意","description":"alien gender"}]}})");
    const auto all = runTask(service.getAllGenderOptions());
    ASSERT_TRUE(all);
    EXPECT_EQ(names(*all), (QStringList{QStringLiteral("女"), QStringLiteral("男"), QStringLiteral("外星人"), QStringLiteral("非二元")}));
    const auto grouped = runTask(service.getGenderOptionsByCategory());
    ASSERT_TRUE(grouped);
    EXPECT_EQ(grouped->categories, (QStringList{QStringLiteral("传统"), QStringLiteral("创意"), QStringLiteral("现代")}));
    EXPECT_EQ(grouped->of(QStringLiteral("传统")).size(), 2);
    // Matching ignores case and looks at descriptions: "GENDER" finds "Non-binary GENDER" and
    // "alien gender", while the two traditional options have no description and drop out.
    const auto found = runTask(service.searchGenderOptions(QStringLiteral("GENDER")));
    ASSERT_TRUE(found);
    EXPECT_EQ(names(*found), (QStringList{QStringLiteral("外星人"), QStringLiteral("非二元")}));
    // An empty search text filters nothing, so all four options come back.
    EXPECT_EQ(runTask(service.searchGenderOptions(QString()))->size(), 4);
    // One request for the full list, one for the categories and one for each of the two searches
    // make 4; even the empty search goes to the server.
    EXPECT_EQ(server->requestCount(QByteArray("GET"), path), 4) << "no cache: every call asks";

    answer(R"({"success":true,"creativeGenders":[{"code":9,"name":"机器人"}]})");
    EXPECT_EQ(names(runTask(service.getAllGenderOptions()).value()), QStringList{QStringLiteral("机器人")})
        << "an answer without data is read as its own data";
    // An accepted answer with no groups gives an empty list, which callers can tell from the empty
    // optional of a refused one.
    answer(R"({"success":true,"data":{}})");
    EXPECT_TRUE(runTask(service.getAllGenderOptions()).value().isEmpty());
    EXPECT_TRUE(runTask(service.getGenderOptionsByCategory()).value().categories.isEmpty());

    // Each body fails for its own reason. A code of 2000 neither outweighs success false nor
    // replaces a missing success, and a single option with a wrongly typed code discards the whole
    // answer.
    const char *refused[] = {
        R"({"success":false,"code":2000,"data":{"traditionalGenders":[]}})",
        R"({"code":2000,"data":{"traditionalGenders":[]}})",
        R"({"success":true,"data":{"traditionalGenders":[{"code":"5"}]}})",
        R"({"success":true,"data":[1]})",
        R"(not json)",
    };
    for (const char *body : refused) {
        answer(body);
        EXPECT_FALSE(runTask(service.getAllGenderOptions())) << body;
        EXPECT_FALSE(runTask(service.searchGenderOptions(QStringLiteral("x")))) << body;
    }
    // Kept for the end because the base URL is global: after this line the calls no longer go to
    // the fake server. A failed connection also gives an empty optional instead of an exception.
    Api::baseUrl = deadBaseUrl();
    EXPECT_FALSE(runTask(service.getGenderOptionsByCategory()));
}

TEST_F(ProfileTest, TheProfileIsBuiltFromTheStoredRecord)
{
    UserProfileService &service = UserProfileService::instance();
    int statisticsCalls = 0;
    // Counts its calls, so the test can prove when statistics are requested and when they are not.
    service.setStatisticsSource([&statisticsCalls]() -> QCoro::Task<std::optional<LearningStatisticsDto>> {
        ++statisticsCalls;
        LearningStatisticsDto dto;
        dto.totalLearnedWords = 120;
        dto.totalReviewWords = 30;
        dto.continuousLearningDays = 7;
        co_return dto;
    });
    // Must come before the first sign-in. Statistics are not skipped in this call, yet the counter
    // stays at 0, so a missing user ends the work before the source is asked.
    EXPECT_FALSE(runTask(service.getUserProfile())) << "signed out";
    EXPECT_EQ(statisticsCalls, 0);

    struct Case {
        UserInfoBean user;
        QString username;
        UserGender gender;
        bool wx;
        qint64 continuous;
    };
    // The first row has only an id and shows the defaults. Only isWxBound 1 counts as bound, 2
    // does not, and gender numbers outside the table become unknown.
    const Case cases[] = {
        {{.userId = QStringLiteral("u1")}, QStringLiteral("用户"), UserGender::unknown, false, 0},
        {{.userId = QStringLiteral("u2"), .nickname = QStringLiteral("小李"), .continuousLearning = 4, .isWxBound = 1, .gender = 1},
         QStringLiteral("小李"), UserGender::male, true, 4},
        {{.userId = QStringLiteral("u3"), .isWxBound = 2, .gender = 36}, QStringLiteral("用户"), UserGender::unknown, false, 0},
        {{.userId = QStringLiteral("u4"), .isWxBound = 0, .gender = -1}, QStringLiteral("用户"), UserGender::unknown, false, 0},
    };
    for (const Case &c : cases) {
        signIn(c.user);
        const auto profile = runTask(service.getUserProfile(true));
        ASSERT_TRUE(profile) << c.user.userId->toStdString();
        EXPECT_EQ(profile->id, *c.user.userId);
        EXPECT_EQ(profile->username, c.username);
        EXPECT_EQ(profile->gender, c.gender);
        EXPECT_EQ(profile->isWxBound, c.wx);
        EXPECT_EQ(profile->continuousLearning, c.continuous);
        EXPECT_EQ(profile->learningStatistics, LearningStatistics{});
    }
    EXPECT_EQ(statisticsCalls, 0) << "skipped statistics are never asked for";
    // Still signed in as u4, the last row of the loop; the JSON below depends on that.
    const auto withStatistics = runTask(service.getUserProfile());
    ASSERT_TRUE(withStatistics);
    EXPECT_EQ(withStatistics->learningStatistics, (LearningStatistics{120, 30, 7}));
    // The 7 consecutive days come from the statistics source, while continuousLearning stays 0
    // because it comes from the stored record. Absent texts are written as null.
    EXPECT_EQ(withStatistics->toJson().dump(),
              R"({"id":"u4","username":"用户","avatar":null,"email":null,"phone":null,"gender":"unknown","bio":null,"location":null,)"
              R"("birthday":null,"learningStatistics":{"wordsLearned":120,"wordsToReview":30,"consecutiveDays":7},"unreadMessages":0,)"
              R"("unreadNotifications":0,"createdAt":null,"continuousLearning":0,"inviteCode":null,"isWxBound":false,"wxOpenid":null,"appleUid":null})");
    const UserProfile renamed = withStatistics->copyWith(QStringLiteral("新名"), std::nullopt, std::nullopt, std::nullopt, UserGender::female);
    EXPECT_EQ(renamed.username, QStringLiteral("新名"));
    EXPECT_EQ(renamed.id, QStringLiteral("u4"));
    EXPECT_EQ(renamed.gender, UserGender::female);

    signIn({});
    EXPECT_FALSE(runTask(service.getUserProfile(true))) << "a record without id gives nothing";
    // The co_return is never reached, but it makes the lambda a coroutine, so the exception
    // travels through the task instead of leaving the call itself.
    service.setStatisticsSource([]() -> QCoro::Task<std::optional<LearningStatisticsDto>> {
        throw std::runtime_error("statistics down");
        co_return std::nullopt;
    });
    // A failing source is absorbed and read as all-zero statistics.
    EXPECT_EQ(runTask(service.getLearningStatistics()), LearningStatistics{});
}

TEST_F(ProfileTest, ProfileUpdatesAreStoredOnlyWhenAccepted)
{
    const QString path = QStringLiteral("/api/auth/updateInfo");
    UserProfileService &service = UserProfileService::instance();
    // A profile can only be built for a signed-in user, so this record exists before the edited
    // copy is made.
    signIn({.userId = QStringLiteral("u7"), .email = QStringLiteral("li@qq.com"), .nickname = QStringLiteral("旧名"), .gender = 0});
    UserProfile profile = runTask(service.getUserProfile(true)).value();
    // Arguments go by position: the fourth is the phone and the fifth the gender, as the request
    // body checked below shows.
    profile = profile.copyWith(QStringLiteral("新名"), QStringLiteral("https://cdn/a.png"), std::nullopt, QStringLiteral("138"),
                               UserGender::robot);

    struct Case {
        const char *name;
        testsupport::Response response;
        bool accepted;
    };
    // An update counts as accepted when nothing in the answer objects: success may be missing or
    // the code may be missing, but success false, a code such as 4000 or an HTTP 500 refuses it,
    // whatever the other fields say.
    const Case cases[] = {
        {"success false with code 0", testsupport::Response::json(R"({"success":false,"code":0})"), false},
        {"success false with code 2000", testsupport::Response::json(R"({"success":false,"code":2000})"), false},
        {"other code", testsupport::Response::json(R"({"success":true,"code":4000})"), false},
        {"http failure", testsupport::Response::json(500, R"({"success":true,"code":2000})"), false},
        {"code 0 without success", testsupport::Response::json(R"({"code":0})"), true},
        {"no code, success true", testsupport::Response::json(R"({"success":true})"), true},
        {"code 2000", testsupport::Response::json(R"({"success":true,"code":2000})"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the old name and gender back before each row; otherwise a name stored by one
        // accepted row would still be there for the next.
        signIn({.userId = QStringLiteral("u7"), .email = QStringLiteral("li@qq.com"), .nickname = QStringLiteral("旧名"), .gender = 0});
        runTask(find<SpService>().setString(QStringLiteral("marker"), QStringLiteral("x")));
        server->on("POST", path, c.response);
        EXPECT_EQ(runTask(service.updateUserProfile(profile)), c.accepted);
        const UserInfoBean stored = UserManager::instance().userInfo.value();
        EXPECT_EQ(stored.nickname, c.accepted ? QStringLiteral("新名") : QStringLiteral("旧名"));
        EXPECT_EQ(stored.gender, c.accepted ? 9 : 0);
        // The e-mail survives an accepted update, so the changes are merged into the stored
        // record.
        EXPECT_EQ(stored.email, QStringLiteral("li@qq.com"));
        // Looks at the saved preference as well as the value in memory; both must change or stay
        // together.
        EXPECT_EQ(find<SpService>().getString(QStringLiteral("userInfo")).contains(QStringLiteral("新名")), c.accepted);
    }
    // Only the editable fields are sent: username goes out as nickname, robot as the number 9, and
    // the id and e-mail are left out.
    EXPECT_EQ(bodyOf(server->lastRequest()).dump(), R"({"avatar":"https://cdn/a.png","nickname":"新名","phone":"138","gender":9})");

    // 2004: refused, and the shared client signs the user out.
    signIn({.userId = QStringLiteral("u7"), .nickname = QStringLiteral("旧名")});
    server->on("POST", path, testsupport::Response::json(R"({"success":false,"code":2004,"message":"expired"})"));
    EXPECT_FALSE(runTask(service.updateUserProfile(profile)));
    // Lets pending events run before the login state is read, since the sign-out need not be
    // finished when the update returns.
    testsupport::spinEvents(0);
    EXPECT_FALSE(AuthService::to().isLoggedInValue());
}

TEST(FeatureTiles, TenTilesInDisplayOrder)
{
    // Needs neither a signed-in user nor the server, hence no fixture.
    const QList<FeatureService> tiles = UserProfileService::instance().getFeatureServices();
    QStringList ids;
    for (const auto &t : tiles)
        ids << t.id;
    EXPECT_EQ(ids, (QStringList{"study_record", "study_settings", "favorite_words", "my_wordbook", "my_audio", "invite_friends",
                                "customer_service", "agent_recruitment", "about_us", "help_center"}));
    // Positions follow the id list above: 1 is study_settings, 9 is help_center and 5 is
    // invite_friends, so reordering the tiles breaks these checks too.
    EXPECT_EQ(tiles.at(1).color, tiles.at(9).color);
    EXPECT_EQ(tiles.at(1).color, QColor(0x4C, 0xAF, 0x50));
    EXPECT_EQ(tiles.at(5).title, QStringLiteral("邀请奖励"));
    EXPECT_EQ(tiles.at(5).icon, QStringLiteral("card_giftcard"));
}
