/*
 * Checks the generated avatar and the golden ring around it, from the chosen character to the
 * painted pixels. The character comes from the name or its fallback, and the colour from an index
 * computed from the seed; the painting tests look up the expected colour through the same static
 * functions and compare it with probed pixels. The remaining tests cover how an avatar follows the
 * current user and how the ring lays out its child.
 */
#include "widgets/widget_fixture.h"

#include "widgets/default_avatar_widget.h"
#include "widgets/vip_glowing_avatar.h"

#include <QSet>

namespace {

// One row of the character test. An absent name and an empty one are separate inputs, though both
// lead to the fallback.
struct CharacterCase {
    const char *label;
    std::optional<QString> name;
    QString fallback;
    QString expected;
};

class AvatarCharacter : public ::testing::TestWithParam<CharacterCase> {};

// Working by grapheme instead of by QChar matters because one visible character can span several
// code units; cutting at the first would split surrogate pairs and drop combining marks.
TEST_P(AvatarCharacter, IsTheFirstGraphemeUpperCased)
{
    const CharacterCase &c = GetParam();
    EXPECT_EQ(DefaultAvatarWidget::displayCharacter(c.name, c.fallback), c.expected);
}

// The last argument turns the label into the test's name, so labels must be unique and consist of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Names, AvatarCharacter,
    ::testing::Values(
        CharacterCase{"Chinese", QStringLiteral("李雷"), {}, QStringLiteral("李")},
        CharacterCase{"LatinUpperCased", QStringLiteral("anna"), {}, QStringLiteral("A")},
        CharacterCase{"Cyrillic", QStringLiteral("жанна"), {}, QStringLiteral("Ж")},
        // Surrogate pair: one character, not half of one.
        CharacterCase{"AstralCharacter", QStringLiteral("𠀀字"), {}, QStringLiteral("𠀀")},
        // Family emoji: four people joined by zero-width joiners is one grapheme.
        CharacterCase{"EmojiSequence", QStringLiteral("👨‍👩‍👧‍👦 family"), {}, QStringLiteral("👨‍👩‍👧‍👦")},
        CharacterCase{"FlagPair", QStringLiteral("🇨🇳中国"), {}, QStringLiteral("🇨🇳")},
        CharacterCase{"CombiningMark", QStringLiteral("e\u0301lan"), {}, QStringLiteral("E\u0301")},
        CharacterCase{"EmptyNameUsesFallback", QString(), QStringLiteral("bob"), QStringLiteral("B")},
        CharacterCase{"AbsentNameUsesFallback", std::nullopt, QStringLiteral("王"), QStringLiteral("王")},
        CharacterCase{"NothingGivesU", QString(), QString(), QStringLiteral("U")}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(AvatarColour, SameSeedSameIndexAndEveryIndexInRange)
{
    QSet<int> seen;
    for (int i = 0; i < 2000; ++i) {
        // The ideograph runs from 0x4E00 to 0x55CF for i = 1999, so the seeds differ in non-Latin
        // text as well as in digits.
        const QString seed = QStringLiteral("user-%1-%2").arg(i).arg(QString(QChar(0x4E00 + i)));
        const int index = DefaultAvatarWidget::colorIndex(seed);
        ASSERT_GE(index, 0) << seed.toStdString();
        ASSERT_LT(index, 10) << seed.toStdString();
        EXPECT_EQ(index, DefaultAvatarWidget::colorIndex(QString(seed)));
        // With 2000 evenly spread seeds, missing one of ten indexes is practically impossible, so
        // a smaller set points to a skewed computation.
        seen.insert(index);
    }
    EXPECT_EQ(seen.size(), 10) << "the seeds should reach every colour";
    // An absent seed and a null string must share one colour.
    EXPECT_EQ(DefaultAvatarWidget::colorIndex(std::nullopt), DefaultAvatarWidget::colorIndex(QString()));
}

TEST(AvatarColour, PaintsTheGradientOfTheSeedsIndex)
{
    // Probe just inside the top-left of the circle, where the gradient starts.
    for (const QString &seed : {QStringLiteral("42"), QStringLiteral("user-7"), QStringLiteral("零")}) {
        // The circle has its centre at (40, 40) and a radius of 40. The probes at (20, 20) and
        // (60, 60) lie about 28 from the centre, so they are inside, while (1, 1) is about 55
        // away. The tolerance of 40 allows for the gradient having already moved off its end
        // colours at the probes.
        DefaultAvatarWidget avatar(80, QStringLiteral("李"), seed, false, DefaultAvatarStyle::gradient);
        const QImage image = avatar.grab().toImage();
        const auto [start, end] = DefaultAvatarWidget::tableGradient(DefaultAvatarWidget::colorIndex(seed));
        EXPECT_TRUE(near(image.pixelColor(20, 20), start, 40)) << seed.toStdString();
        EXPECT_TRUE(near(image.pixelColor(60, 60), end, 40)) << seed.toStdString();
        // Outside the circle nothing is painted.
        EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
    }
}

TEST(AvatarColour, SolidLookUsesTheColourTable)
{
    DefaultAvatarWidget avatar(40, QStringLiteral("A"), QStringLiteral("seed"), false, DefaultAvatarStyle::solid);
    const QImage image = avatar.grab().toImage();
    // The probe lies 12 left of the centre, within the radius of 20 but away from the middle,
    // where the letter belongs. A flat fill needs only a tolerance of 3.
    EXPECT_TRUE(near(image.pixelColor(8, 20), DefaultAvatarWidget::tableColor(DefaultAvatarWidget::colorIndex("seed")), 3));
}

TEST(AvatarFollowing, TakesSeedAndNameFromTheCurrentUserOnlyWhenGivenNeither)
{
    // Built with neither name nor seed, which is what makes it follow the current user.
    DefaultAvatarWidget following(40);
    ASSERT_TRUE(following.followsCurrentUser());
    EXPECT_EQ(following.character(), "U");
    following.setCurrentUser("u-1", "mila");
    EXPECT_EQ(following.character(), "M");
    // The colour follows the user's id, not the nickname.
    EXPECT_EQ(following.index(), DefaultAvatarWidget::colorIndex(QStringLiteral("u-1")));
    following.setCurrentUser({}, {}); // signed out
    EXPECT_EQ(following.character(), "U");

    DefaultAvatarWidget named(40, QStringLiteral("zoe"));
    EXPECT_FALSE(named.followsCurrentUser());
    // The same call that changed the first avatar must leave this one alone, as a name was given.
    named.setCurrentUser("u-1", "mila");
    EXPECT_EQ(named.character(), "Z");
}

TEST(VipAvatar, PutsAFourPixelGoldenRingAroundA32PixelChild)
{
    // Created at 40 like the ring; the ring takes 4 on either side, so the child is shrunk to 40 -
    // 2 * 4 = 32.
    auto *inner = new DefaultAvatarWidget(40, QStringLiteral("V"), QStringLiteral("s"), false, DefaultAvatarStyle::solid);
    VipGlowingAvatar vip(40, inner);
    EXPECT_EQ(inner->geometry(), QRect(4, 4, 32, 32));
    const QImage image = vip.grab().toImage();
    // On the ring, left edge: close to the gradient's start 0xFFFFE082.
    EXPECT_TRUE(near(image.pixelColor(2, 20), QColor::fromRgba(0xFFFFE082), 30));
    // Inside: the child's colour.
    EXPECT_TRUE(near(image.pixelColor(10, 20), DefaultAvatarWidget::tableColor(DefaultAvatarWidget::colorIndex("s")), 3));
}

} // namespace
