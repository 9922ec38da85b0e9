#include "widgets/learning/declension_widget.h"
#include "widgets/learning/word_follow_reading_widget.h"

#include <gtest/gtest.h>

namespace {

TEST(LearningViewsTest, FollowReadingOnlyForRerororTextInRussianAndWhileTheSettingAllows)
{
    struct Case {
        const char *text;
        const char *language;
        bool applies;
    };
    const Case cases[] = { { "дом", "ru", true }, { "Ёж", "ru", true }, { "дом", "zh", false },
        { "hello", "ru", false }, { "", "ru", false }, { "a-б", "ru", true } };
    for (const Case &c : cases) {
        EXPECT_EQ(
            WordFollowReadingWidget::appliesTo(QString::fromUtf8(c.text), QString::fromLatin1(c.language)), c.applies)
            << c.text;
        WordFollowReadingWidget view(QString::fromUtf8(c.text), QString::fromLatin1(c.language), {});
        EXPECT_EQ(view.maximumHeight() == 0, !c.applies) << c.text; // an unapplied section takes no room
    }
    WordFollowReadingWidget::setSettingProbe([] { return false; });
    WordFollowReadingWidget off(QStringLiteral("дом"), QStringLiteral("ru"), {});
    EXPECT_EQ(off.maximumHeight(), 0);
    WordFollowReadingWidget::setSettingProbe({});
}

TEST(LearningViewsTest, MorphologyOnlyForWordsOfCyrillicLettersAndHyphens)
{
    struct Case {
        const char *word;
        bool analyses;
    };
    const Case cases[] = { { "дом", true }, { "из-за", true }, { "кто-то", true }, { "  Ёлка ", true }, { "-", true },
        { "добрый день", false }, { "dom", false }, { "привет!", false }, { "дом1", false }, { "", false } };
    for (const Case &c : cases)
        EXPECT_EQ(DeclensionWidget::analyses(QString::fromUtf8(c.word)), c.analyses) << c.word;
}

} // namespace
