/*
 * Compares request bodies of the personal centre's API as exact JSON text, so key order and number
 * types count as well as values.
 */
#include "modules/mine/mine_api/mine_api.h"

#include <gtest/gtest.h>

namespace {

std::string dump(const Json &j)
{
    return j.dump();
}

} // namespace

TEST(MineApiBodies, OptionalFieldsAreLeftOut)
{
    // An empty phone is left out, yet an empty nickname in the next case is still sent as "".
    EXPECT_EQ(dump(MineApi::updateUserInfoBody(std::nullopt, UserGender::male, QStringLiteral("小李"), QStringLiteral(""))),
              R"({"nickname":"小李","gender":1})");
    EXPECT_EQ(dump(MineApi::updateUserInfoBody(QStringLiteral("https://a/b.png"), std::nullopt, QString(), QStringLiteral("138"))),
              R"({"avatar":"https://a/b.png","nickname":"","phone":"138"})");
    // The code goes out as a number, so "0077" loses its leading zeros and becomes 77.
    EXPECT_EQ(dump(MineApi::changeEmailBody(QStringLiteral("0077"), QStringLiteral("n@qq.com"), QString(), QString())),
              R"({"newEmail":"n@qq.com","code":77})");
    // The new password comes before the old one in the arguments; the old one is sent as
    // "password".
    EXPECT_EQ(dump(MineApi::changeEmailBody(QStringLiteral("5"), QStringLiteral("n@qq.com"), QStringLiteral("new1"), QStringLiteral("old1"))),
              R"({"newEmail":"n@qq.com","code":5,"password":"old1","newPassword":"new1"})");
    EXPECT_EQ(dump(MineApi::bindInviteCodeBody(QStringLiteral("  XY9 \n"))), R"({"inviteCode":"XY9"})");
}
