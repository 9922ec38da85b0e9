#include "modules/reading/detail/widgets/article_detail_views.h"
#include "support/outside_text.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// An article's title and its translation come from the server: markup in them shows as typed
// and a picture named in them is never drawn.
TEST(ArticleHeroMarkupTest, TitleAndTranslationShowMarkupAsTyped)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const testsupport::OutsideMarkup markup(folder.path());
    for (const QString &typed : markup.both()) {
        SCOPED_TRACE(typed.toStdString());
        Article article;
        article.title = typed;
        article.titleTranslation = typed;
        ArticleHeroSection hero(article, false);
        EXPECT_TRUE(testsupport::showsAsTyped(hero.findChild<QLabel *>(QStringLiteral("heroTitle")), typed));
        EXPECT_TRUE(testsupport::showsAsTyped(hero.findChild<QLabel *>(QStringLiteral("heroTitleTranslation")), typed));
    }
}
