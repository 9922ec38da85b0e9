/*
 * Checks rules of the learning widgets that need no window or server. Two tables state which texts
 * the follow-reading section and the morphology card accept. A third test feeds text that looks
 * like markup to the label helpers and expects it to appear literally.
 */
#include "support/outside_text.h"
#include "widgets/learning/declension_widget.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/learning/word_follow_reading_widget.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One Cyrillic letter is enough here, so "a-б" applies, but the language must be "ru" as well.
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
    // The probe is static and affects widgets created afterwards in any test, so the empty
    // function at the end has to put the default back.
    WordFollowReadingWidget::setSettingProbe([] { return false; });
    WordFollowReadingWidget off(QStringLiteral("дом"), QStringLiteral("ru"), {});
    EXPECT_EQ(off.maximumHeight(), 0);
    WordFollowReadingWidget::setSettingProbe({});
}

// Here all characters count: "дом1" fails because of its digit. Spaces around the word are
// ignored, and a lone hyphen passes.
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

TEST(LearningViewsTest, KitLabelsShowOutsideMarkupAsTyped)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const testsupport::OutsideMarkup markup(folder.path());
    const struct Case {
        const char *helper;
        std::function<QLabel *(const QString &)> make;
    } cases[] = {
        { "vocabularyLabel", [](const QString &t) { return vocabularyLabel(t, 14, Qt::black); } },
        { "vocabularyElidedLabel", [](const QString &t) { return vocabularyElidedLabel(t, 2, 14, Qt::black); } },
        { "a title built around it",
            [](const QString &t) {
                // Outside text joined into a fixed sentence must stay literal too.
                return vocabularyLabel(
                    QStringLiteral("确定要删除词书\"") + t + QStringLiteral("\"吗？"), 14, Qt::black);
            } },
    };
    for (const Case &c : cases) {
        for (const QString &typed : markup.both()) {
            // The label has no parent, so the pointer has to delete it.
            std::unique_ptr<QLabel> label(c.make(typed));
            EXPECT_TRUE(testsupport::showsAsTyped(label.get(), typed)) << c.helper << " " << typed.toStdString();
        }
    }
}

} // namespace
