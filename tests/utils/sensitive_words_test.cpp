/*
 * Checks that SensitiveWordsPool finds its entries inside a text and that SensitiveWordsValidator
 * turns a hit into a rejected nickname with a message. The pool is static state: the fixture swaps
 * in a short list before each of its tests and takes it out afterwards, while the last test reads
 * the built-in entries.
 */
#include "utils/sensitive_words_pool.h"
#include "utils/sensitive_words_validator.h"

#include <gtest/gtest.h>

namespace {

class SensitiveWordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Holds a repeated entry and two spellings of one word on purpose, to show that the pool
        // does not merge them.
        SensitiveWordsPool::setEntries(QStringList{
            QStringLiteral(u"客服"), QStringLiteral("Admin"), QStringLiteral("SB"), QStringLiteral(u"坏"),
            QStringLiteral("sb"), QStringLiteral(u"客服")});
    }
    // Passing std::nullopt ends the override, so the built-in entries are back for the test that
    // needs them.
    void TearDown() override { SensitiveWordsPool::setEntries(std::nullopt); }
};

struct FindCase {
    const char16_t *text;
    QStringList expected;
};

TEST_F(SensitiveWordsTest, FindsEntriesAsStoredInPoolOrderIgnoringCase)
{
    // Entries match as substrings and are reported in their stored spelling. In isBad the letters
    // sB match both SB and sb, so both are listed; 坏admin gives Admin first because the pool holds
    // it before 坏.
    const FindCase cases[] = {
        {u"", {}},
        {u"小明", {}},
        {u"官方客服", {QStringLiteral(u"客服"), QStringLiteral(u"客服")}},
        {u"ADMIN01", {QStringLiteral("Admin")}},
        {u"isBad", {QStringLiteral("SB"), QStringLiteral("sb")}},
        {u"坏admin", {QStringLiteral("Admin"), QStringLiteral(u"坏")}},
    };
    for (const FindCase &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(SensitiveWordsPool::findSensitiveWords(text), c.expected) << text.toStdString();
    }
}

struct NicknameCase {
    const char16_t *nickname;
    bool valid;
    const char16_t *message; // nullptr: no message
};

TEST_F(SensitiveWordsTest, ValidatesNicknames)
{
    // Only the empty nickname counts as missing; a single space is not trimmed away and passes.
    const NicknameCase cases[] = {
        {u"", false, u"昵称不能为空"},
        {u" ", true, nullptr},
        {u"学习者", true, nullptr},
        {u"aDmIn", false, u"昵称包含敏感词汇，请使用其他昵称"},
        {u"我是客服", false, u"昵称包含敏感词汇，请使用其他昵称"},
    };
    for (const NicknameCase &c : cases) {
        const QString nickname = QString::fromUtf16(c.nickname);
        const ValidationResult result = SensitiveWordsValidator::validateNickname(nickname);
        EXPECT_EQ(result.isValid, c.valid) << nickname.toStdString();
        // A valid nickname must carry no message at all, which differs from an empty one.
        const std::optional<QString> expected =
            c.message ? std::optional<QString>(QString::fromUtf16(c.message)) : std::nullopt;
        EXPECT_EQ(result.message, expected) << nickname.toStdString();
    }
}

TEST(SensitiveWordsPoolTest, BuiltInPoolHoldsReservedWordsAndNoBlankEntry)
{
    const QStringList &pool = SensitiveWordsPool::entries();
    for (const char16_t *word : {u"官方", u"客服", u"管理员", u"系统", u"admin", u"staff"})
        EXPECT_TRUE(pool.contains(QString::fromUtf16(word))) << QString::fromUtf16(word).toStdString();
    // QString finds an empty string in any text, so a blank entry could match every nickname.
    for (const QString &entry : pool) {
        EXPECT_FALSE(entry.trimmed().isEmpty());
        EXPECT_FALSE(entry.startsWith(u'#'));
    }
    const ValidationResult staff = SensitiveWordsValidator::validateNickname(QStringLiteral("Zorvik_Staff"));
    EXPECT_FALSE(staff.isValid);
    const ValidationResult plain = SensitiveWordsValidator::validateNickname(QStringLiteral(u"小红"));
    EXPECT_TRUE(plain.isValid);
}

} // namespace
