// The signed-in user and the app configuration records.
#include "base/bean/config_bean.h"
#include "base/bean/user_info_bean.h"

#include <gtest/gtest.h>

namespace {

// Sets each of the 14 fields the JSON form holds, so a field lost in encoding, decoding or copying
// shows up as an inequality. The 10 ms in createdAt test the fraction of the timestamp.
UserInfoBean fullUser()
{
    return UserInfoBean{
        .sessionToken = "tok",
        .userId = "u-1",
        .email = "a@b.c",
        .avatar = "/img/a.png",
        .nickname = QStringLiteral("小明"),
        .phone = "123",
        .createdAt = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10), Qt::LocalTime),
        .continuousLearning = 12,
        .wxOpenid = "wx",
        .appleUid = "apple",
        .isWxBound = 1,
        .inviteCode = "INV",
        .gender = 2,
        .startDate = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::LocalTime),
    };
}

// Returns the keys in iteration order, which lets the tests compare the order of the output and
// not just its content.
std::vector<std::string> keysOf(const Json &obj)
{
    std::vector<std::string> keys;
    for (auto it = obj.begin(); it != obj.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Passes only if decoding throws JsonDecodeError and its text contains the given key, so the error
// must name the place that failed. A decode that succeeds is reported, and the test continues with
// its next input.
template <class T>
void expectDecodeFails(const char *text, const char *key)
{
    SCOPED_TRACE(text);
    try {
        T::fromJson(Json::parse(text));
        ADD_FAILURE() << "decoded";
    } catch (const JsonDecodeError &e) {
        EXPECT_NE(std::string(e.what()).find(key), std::string::npos) << e.what();
    }
}

} // namespace

TEST(UserInfoBean, RoundTripsInFieldOrder)
{
    const UserInfoBean user = fullUser();
    const Json out = user.toJson();
    EXPECT_EQ(keysOf(out), (std::vector<std::string>{"sessionToken", "userId", "email", "avatar", "nickname", "phone",
                                                      "createdAt", "continuousLearning", "wxOpenid", "appleUid",
                                                      "isWxBound", "inviteCode", "gender", "startDate"}));
    // A local time is written without a zone suffix, and 10 ms are padded to three digits.
    EXPECT_EQ(out["createdAt"], "2024-05-06T07:08:09.010");
    EXPECT_EQ(UserInfoBean::fromJson(out), user);

    UserInfoBean utcUser = user;
    // QDateTime compares moments in time, so a UTC value written without its zone would come back
    // shifted by the machine's offset and fail here.
    utcUser.createdAt = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    EXPECT_EQ(UserInfoBean::fromJson(utcUser.toJson()), utcUser);

    const UserInfoBean empty;
    const Json nulls = empty.toJson();
    // Unset fields are written as null and keep their keys. Reading accepts a null and a missing
    // key alike as unset.
    EXPECT_EQ(nulls.size(), 14u);
    for (const auto &v : nulls)
        EXPECT_TRUE(v.is_null());
    EXPECT_EQ(UserInfoBean::fromJson(nulls), empty);
    EXPECT_EQ(UserInfoBean::fromJson(Json::object()), empty);
}

TEST(UserInfoBean, StrictTypesFailTheDecode)
{
    // No value is converted to fit: text is not taken for a number, nor a number for text, and 2.0
    // is refused for an integer although it is whole.
    expectDecodeFails<UserInfoBean>(R"({"gender": "1"})", "gender");
    expectDecodeFails<UserInfoBean>(R"({"userId": 5})", "userId");
    expectDecodeFails<UserInfoBean>(R"({"continuousLearning": 2.0})", "continuousLearning");
    expectDecodeFails<UserInfoBean>(R"({"isWxBound": true})", "isWxBound");
    expectDecodeFails<UserInfoBean>(R"({"email": ["a"]})", "email");
    // With no object there is no key to blame, so the error names the type instead.
    expectDecodeFails<UserInfoBean>(R"(["not an object"])", "UserInfoBean");
    // A date that does not parse is no error: it is just absent.
    EXPECT_FALSE(UserInfoBean::fromJson(Json::parse(R"({"createdAt": "yesterday"})")).createdAt);
    // A space in place of the "T" is accepted, and the time is read as local.
    EXPECT_EQ(UserInfoBean::fromJson(Json::parse(R"({"createdAt": "2024-05-06 07:08:09"})")).createdAt,
              QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::LocalTime));
}

TEST(UserInfoBean, CopyWithSetsButNeverClears)
{
    const UserInfoBean user = fullUser();
    EXPECT_EQ(user.copyWith({}), user);
    // An unset field in the argument means "keep", so passing nullopt cannot erase a value.
    EXPECT_EQ(user.copyWith({.nickname = std::nullopt}).nickname, QStringLiteral("小明"));

    const UserInfoBean renamed = user.copyWith({.nickname = "new", .gender = 1});
    UserInfoBean expected = user;
    expected.nickname = "new";
    expected.gender = 1;
    EXPECT_EQ(renamed, expected);

    // Copying a full user onto an empty one reveals any field that copyWith forgets to carry over.
    const UserInfoBean fromEmpty = UserInfoBean{}.copyWith(user);
    EXPECT_EQ(fromEmpty, user);
}

TEST(UserDto, WritesEverythingButCreatedAt)
{
    const Json in = Json::parse(R"({"sessionToken": "renewed", "userId": "u", "email": null, "gender": 1,
        "createdAt": "2024-01-02T03:04:05", "continuousLearning": 3, "isWxBound": 0, "loginType": "email"})");
    const UserDto dto = UserDto::fromJson(in);
    EXPECT_EQ(dto.createdAt, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::LocalTime));
    EXPECT_EQ(dto.loginType, "email");
    const Json out = dto.toJson();
    // createdAt is read but not written. Fields absent from the input, such as avatar, still get a
    // key, and gender comes earlier here than in UserInfoBean.
    EXPECT_EQ(keysOf(out), (std::vector<std::string>{"sessionToken", "userId", "email", "avatar", "nickname", "phone",
                                                      "gender", "continuousLearning", "wxOpenid", "appleUid",
                                                      "isWxBound", "inviteCode", "loginType"}));
    // Since the date is not written, the value read back equals the original only once its date is
    // removed.
    UserDto withoutDate = dto;
    withoutDate.createdAt.reset();
    EXPECT_EQ(UserDto::fromJson(out), withoutDate);

    expectDecodeFails<UserDto>(R"({"loginType": 1})", "loginType");
    expectDecodeFails<UserDto>(R"({"gender": "male"})", "gender");
}

TEST(ConfigBean, RoundTripsWithCategoriesAndUser)
{
    const Json in = Json::parse(R"({"needUpdate": 0.5, "latestVersion": "3.0.0", "updateInfo": "修复",
        "downloadUrl": "https://d/x", "loadImageSource": 2,
        "categories": [{"categoryId": 1, "categoryName": "考试"}, {"categoryId": null}],
        "userDto": {"userId": "u", "sessionToken": "s"}})");
    const ConfigBean config = ConfigBean::fromJson(in);
    ASSERT_TRUE(config.categories);
    // An entry whose id is null still counts as an entry; only its id is unset.
    ASSERT_EQ(config.categories->size(), 2);
    EXPECT_EQ(config.categories->at(0).categoryName, QStringLiteral("考试"));
    EXPECT_FALSE(config.categories->at(1).categoryId);
    ASSERT_TRUE(config.userDto);
    EXPECT_EQ(config.userDto->sessionToken, "s");
    EXPECT_EQ(ConfigBean::fromJson(config.toJson()), config);
    // The number's text is compared, to show that the fraction survives the round trip.
    EXPECT_EQ(config.toJson()["needUpdate"].dump(), "0.5");
}

TEST(ConfigBean, OptionalMembersAndStrictness)
{
    const ConfigBean bare = ConfigBean::fromJson(Json::parse(R"({"needUpdate": 1, "categories": null})"));
    EXPECT_FALSE(bare.categories);
    EXPECT_FALSE(bare.userDto);
    const Json out = bare.toJson();
    // The five plain fields appear even when unset, while categories and userDto are left out
    // altogether.
    EXPECT_EQ(keysOf(out),
              (std::vector<std::string>{"needUpdate", "latestVersion", "updateInfo", "downloadUrl", "loadImageSource"}));
    // A whole number stays "1" and does not turn into "1.0".
    EXPECT_EQ(out["needUpdate"].dump(), "1");

    const ConfigBean emptyList = ConfigBean::fromJson(Json::parse(R"({"categories": []})"));
    // An empty list is a value of its own: unlike null it stays set and is written back.
    ASSERT_TRUE(emptyList.categories);
    EXPECT_TRUE(emptyList.toJson().contains("categories"));

    expectDecodeFails<ConfigBean>(R"({"needUpdate": "1"})", "needUpdate");
    expectDecodeFails<ConfigBean>(R"({"loadImageSource": 1.5})", "loadImageSource");
    expectDecodeFails<ConfigBean>(R"({"categories": {"categoryId": 1}})", "categories");
    // An entry that is no object is reported under the list's key, whereas a bad field inside an
    // entry or inside userDto is reported under its own key.
    expectDecodeFails<ConfigBean>(R"({"categories": [3]})", "categories");
    expectDecodeFails<ConfigBean>(R"({"categories": [{"categoryId": "1"}]})", "categoryId");
    expectDecodeFails<ConfigBean>(R"({"userDto": "u"})", "userDto");
    expectDecodeFails<ConfigBean>(R"({"userDto": {"gender": "1"}})", "gender");
}
