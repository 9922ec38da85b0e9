/*
 * Checks the interface language from the text lookup up to the page that switches it. The first
 * test looks up single keys; the others use the stored "locale" preference, start the app and
 * compare the active locale, the strings and the selected row. A choice goes from a row click to
 * the translations and the preference, and a simulated restart reads it back. Preferences have to
 * be written before startApp() where the start-up language is under test.
 */
#include "routes/routes_fixture.h"

#include "config/routes.h"
#include "modules/switch_language/language_controller.h"
#include "modules/switch_language/language_option_row.h"
#include "modules/switch_language/language_page.h"
#include "support/log_capture.h"
#include "translations/app_translations.h"
#include "widgets/unified_app_bar.h"

using testsupport::spinEvents;
using testsupport::waitUntil;

TEST(AppTranslationsTest, LooksUpExactThenLanguageThenFallbackThenKey)
{
    struct Case {
        const char *key;
        QLocale locale;
        const char *expected;
    };
    // Taiwan and Singapore get the Chinese texts because the language alone matches. Where no
    // table has the key, the key itself is returned, so a missing text stays visible.
    const Case cases[] = {
        { "switchLanguage", QLocale(QLocale::Chinese, QLocale::China), "语言切换" },
        { "sign in", QLocale(QLocale::Chinese, QLocale::Taiwan), "登录" }, // same language, other country
        { "log out", QLocale(QLocale::Chinese, QLocale::Singapore), "登出" },
        { "search", QLocale(QLocale::English), "search" }, // English shows the keys
        { "setting", QLocale(QLocale::Russian, QLocale::Russia), "setting" }, // no table: the key
        { "edit profile", QLocale(QLocale::Chinese, QLocale::China), "编辑信息" },
        { "no such key", QLocale(QLocale::Chinese, QLocale::China), "no such key" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(AppTranslations::translate(QString::fromUtf8(c.key), c.locale), QString::fromUtf8(c.expected))
            << c.key << " " << c.locale.name().toStdString();
    // Adding a table for another language changes this count.
    EXPECT_EQ(AppTranslations::keys().keys().size(), 2);
}

class LanguageTest : public RoutesFixture {
protected:
    LanguagePage *openLanguagePage()
    {
        // Home goes underneath first, so that back() from the language page has somewhere to go.
        // EXPECT is used because the ASSERT macros only work in functions returning void; callers
        // check the returned pointer instead.
        replaceAll(Routes::home);
        EXPECT_TRUE(waitUntil([] { return nav().currentName() == Routes::home; }));
        push(Routes::switchLanguage);
        EXPECT_TRUE(waitUntil([] { return nav().currentName() == Routes::switchLanguage; }));
        return qobject_cast<LanguagePage *>(nav().currentPage());
    }

    // Reads the raw stored value, past the interpretation in App::getLanguage().
    QString storedLocale() const { return sp->getString(QStringLiteral("locale")); }
};

TEST_F(LanguageTest, GetLanguageFollowsThePreference)
{
    struct Case {
        const char *stored; // null: nothing stored
        QLocale expected;
    };
    const Case cases[] = {
        { "cn", QLocale(QLocale::Chinese, QLocale::China) },
        { "en", QLocale(QLocale::English) },
        // Nothing picked (or an unknown value): Chinese, whatever the system's locale.
        { nullptr, QLocale(QLocale::Chinese, QLocale::China) },
        { "zh_CN", QLocale(QLocale::Chinese, QLocale::China) }, // only the two names count
        { "EN", QLocale(QLocale::Chinese, QLocale::China) },
    };
    // On a Chinese system the fallback cases would pass even if the system's locale were used by
    // mistake.
    ASSERT_NE(QLocale::system().language(), QLocale::Chinese) << "the case needs a non-Chinese system";
    for (const Case &c : cases) {
        // A null entry removes the key, which is a different state from storing an empty text.
        if (c.stored)
            runTask(sp->setString(QStringLiteral("locale"), QString::fromUtf8(c.stored)));
        else
            runTask(sp->remove(QStringLiteral("locale")));
        EXPECT_EQ(App::getLanguage().name(), c.expected.name()) << (c.stored ? c.stored : "(none)");
    }
}

TEST_F(LanguageTest, CorruptLocaleIsLoggedAndTheAppStartsInChinese)
{
    // A number under a key that is read as text. Reopening the preferences makes the app meet the
    // value as it was stored.
    runTask(sp->setInt(QStringLiteral("locale"), 7));
    reopenPrefs();
    LogCapture log;
    startApp();
    EXPECT_EQ(Translations::locale().name(), QStringLiteral("zh_CN"));
    EXPECT_EQ(Strings::s().setting, QStringLiteral("设置"));
    EXPECT_TRUE(log.tagAndMessageContain(QStringLiteral("App: 语言设置无效，使用系统语言: ")));
    // The bad value does not stop the start: the first route is still the splash page.
    EXPECT_EQ(nav().stackNames().value(0), Routes::splash);

    // This value has the right type but an unknown name, which takes another path with its own log
    // message.
    runTask(sp->setString(QStringLiteral("locale"), QStringLiteral("klingon")));
    LogUtils::resetFilters();
    EXPECT_EQ(App::getLanguage().name(), QStringLiteral("zh_CN"));
    EXPECT_TRUE(log.tagAndMessageContain(QStringLiteral("未知的语言设置，使用系统语言: klingon")));
}

TEST_F(LanguageTest, ChoiceAppliesAtOnceAndSurvivesARestart)
{
    runTask(sp->setString(QStringLiteral("locale"), QStringLiteral("en")));
    startApp();
    // English shows the keys themselves, so the expected text equals the key.
    ASSERT_EQ(Strings::s().switchLanguage, QStringLiteral("switchLanguage"));
    LanguagePage *page = openLanguagePage();
    ASSERT_NE(page, nullptr);
    // The bar title is the same key with a capital first letter and the rest in lower case:
    // switchLanguage becomes Switchlanguage.
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Switchlanguage"));
    EXPECT_TRUE(page->row(LanguageType::en)->isSelected());

    page->row(LanguageType::cn)->click();
    spinEvents(0);
    EXPECT_TRUE(page->row(LanguageType::cn)->isSelected());
    EXPECT_FALSE(page->row(LanguageType::en)->isSelected());
    EXPECT_EQ(Translations::locale().name(), QStringLiteral("zh_CN"));
    EXPECT_EQ(Strings::s().switchLanguage, QStringLiteral("语言切换"));
    EXPECT_EQ(Strings::s().signIn, QStringLiteral("登录"));
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("语言切换"));
    EXPECT_EQ(storedLocale(), QStringLiteral("cn"));

    // A restart: a new store on the same file, a new root object.
    spinEvents(50);
    // Everything held in memory is dropped or set to English, so Chinese after the second start
    // can only come from the stored preference.
    app.reset();
    Translations::updateLocale(QLocale(QLocale::English));
    Strings::drop();
    reopenPrefs();
    EXPECT_EQ(storedLocale(), QStringLiteral("cn"));
    startApp();
    EXPECT_EQ(Translations::locale().name(), QStringLiteral("zh_CN"));
    EXPECT_EQ(Strings::s().logOut, QStringLiteral("登出"));

    // The way back to English is checked on the restarted app, with the row selection coming from
    // the restored language.
    page = openLanguagePage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->row(LanguageType::cn)->isSelected());
    page->row(LanguageType::en)->click();
    spinEvents(0);
    EXPECT_EQ(Strings::s().logOut, QStringLiteral("log out"));
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Switchlanguage"));
    EXPECT_EQ(storedLocale(), QStringLiteral("en"));
}

TEST_F(LanguageTest, PageOpensWithTheCurrentLanguageSelected)
{
    struct Case {
        QLocale locale;
        LanguageType selected;
    };
    // The country plays no part in the selection. Russian has no row of its own and selects
    // English, in line with the untranslated keys it shows.
    const Case cases[] = {
        { QLocale(QLocale::Chinese, QLocale::China), LanguageType::cn },
        { QLocale(QLocale::Chinese, QLocale::Taiwan), LanguageType::cn },
        { QLocale(QLocale::English, QLocale::UnitedKingdom), LanguageType::en },
        { QLocale(QLocale::Russian, QLocale::Russia), LanguageType::en },
    };
    startApp();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // Set before the page opens, because the selection is expected to reflect the language at
        // that moment.
        Translations::updateLocale(c.locale);
        LanguagePage *page = openLanguagePage();
        ASSERT_NE(page, nullptr);
        auto *controller = fw::Container::instance().tryFind<LanguageController>();
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->language.value(), c.selected);
        EXPECT_EQ(controller->initialLanguageName, languageTypeName(c.selected));
        EXPECT_TRUE(page->row(c.selected)->isSelected());
        // Waiting for the controller to go matters for the next round, which would otherwise find
        // this one with the previous language.
        ASSERT_TRUE(nav().back());
        // The controller goes with the route.
        ASSERT_TRUE(waitUntil([] { return !fw::Container::instance().isRegistered<LanguageController>(); }));
    }
}
