// The splash paints with one installed family per text: a family list or a missing family makes
// Qt build a fontconfig fall-back chain before the first frame, so each font names one face that
// is there and draws every character of its text itself.
#include "design/app_font.h"
#include "design/app_theme.h"
#include "modules/splash/splash_page.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetricsF>

namespace {

TEST(SplashFonts, EachTextHasOneInstalledFaceThatDrawsAllOfIt)
{
    const QStringList installed = QFontDatabase::families();
    const QString appFace = AppFont::firstInstalledFamily(AppTheme::fontFamilies());
    ASSERT_FALSE(appFace.isEmpty()) << "the test machine has none of the app's faces";
    const struct {
        const char *name;
        QFont font;
        QString text;
    } cases[] = {
        { "name", SplashPage::nameFont(), SplashPage::productName },
        { "slogan", SplashPage::sloganFont(), SplashPage::slogan },
        { "footer", SplashPage::footerFont(), SplashPage::footerText() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.font.families().size(), 1) << c.font.families().join(QLatin1Char('|')).toStdString();
        const QString face = c.font.families().first();
        EXPECT_TRUE(installed.contains(face, Qt::CaseInsensitive)) << face.toStdString();
        const QFontMetricsF metrics(c.font);
        for (const QChar ch : c.text)
            EXPECT_TRUE(ch.isSpace() || metrics.inFont(ch)) << face.toStdString() << " lacks U+" << std::hex << int(ch.unicode());
    }
    // The slogan's script face is not installed here, so it takes the app's face like the others.
    if (!installed.contains(QStringLiteral("Great Vibes"), Qt::CaseInsensitive))
        EXPECT_EQ(SplashPage::sloganFont().families(), QStringList{ appFace });
    EXPECT_EQ(SplashPage::nameFont().families(), QStringList{ appFace });
    EXPECT_TRUE(SplashPage::sloganFont().italic());
    EXPECT_EQ(SplashPage::nameFont().weight(), QFont::Bold);
    EXPECT_EQ(SplashPage::nameFont().letterSpacing(), 4);
}

} // namespace
