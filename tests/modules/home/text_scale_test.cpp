// The text scale reaches every page: titles that set their own size grow with it while the page
// stays open, and the pages still fit the window at the largest step.
#include "config/routes.h"
#include "global/services/font_size_service.h"
#include "home_fixture.h"
#include "modules/announcement/announcement_page.h"
#include "modules/announcement/views/announcement_card.h"
#include "widgets/elided_text.h"

#include <nlohmann/json.hpp>

#include <QLabel>

namespace {

// Three records with a total of 3, so one answer holds the whole list. ordered_json keeps the keys
// as written, where plain json would sort them.
QByteArray textScaleAnnouncements()
{
    nlohmann::ordered_json records = nlohmann::ordered_json::array();
    for (int i = 1; i <= 3; ++i)
        records.push_back({ { "modelId", i }, { "title", "系统维护通知 " + std::to_string(i) },
            { "content", "**内容** 维护期间部分功能暂停使用。" }, { "createdAt", "2025-03-07T09:00:00Z" } });
    nlohmann::ordered_json page = { { "records", records }, { "total", 3 } };
    return QByteArray::fromStdString(page.dump());
}

// Matches the whole text and returns the first such label. Null means it is not there yet, which
// lets a caller keep waiting while the page fills.
QLabel *textScaleLabel(QWidget *root, const QString &text)
{
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->text() == text)
            return label;
    return nullptr;
}

class TextScaleTest : public HomeFixture {
protected:
    void SetUp() override
    {
        HomeFixture::SetUp();
        server->on(
            "POST", QStringLiteral("/api/announcements/page"), testsupport::Response::json(textScaleAnnouncements()));
        // The container owns the service and the fixture keeps a plain pointer to it. It goes in
        // before a test opens the app, so pages find it from the start.
        fonts = &fw::Container::instance().put<FontSizeService>(std::make_unique<FontSizeService>());
        testsupport::spinEvents(0);
    }

    void setScale(qreal scale)
    {
        // Waits for the setter to finish, then lets events run so that open pages have taken the
        // new size before they are measured.
        runTask(fonts->setFontSizeValue(scale));
        testsupport::spinEvents(10);
    }

    FontSizeService *fonts = nullptr;
};

struct ScaledTitle {
    const char *what;
    QString route;
    // Gives -1 while the title is missing. QFont also reports -1 for a font sized in points, so
    // waiting for a value above 0 rules out both.
    std::function<int(QWidget *page)> titlePixels;
};

} // namespace

TEST_F(TextScaleTest, TitlesOfHomeSignInAndAnnouncementsGrowWithTheScale)
{
    const auto labelPixels = [](const QString &text) {
        // The text is captured by copy, because the returned function outlives the string passed
        // in.
        return [text](QWidget *page) {
            QLabel *label = textScaleLabel(page, text);
            return label ? label->font().pixelSize() : -1;
        };
    };
    const ScaledTitle cases[] = {
        { "home", Routes::home, labelPixels(QStringLiteral("智能工具箱")) },
        { "sign-in", Routes::login, labelPixels(QStringLiteral("Zorvik")) },
        { "announcement list", Routes::announcement,
            [](QWidget *page) {
                auto *card = page->findChild<AnnouncementCard *>();
                return card ? card->titleText()->textFont().pixelSize() : -1;
            } },
    };
    for (const ScaledTitle &c : cases) {
        SCOPED_TRACE(c.what);
        setScale(1.0);
        openApp(c.route, QSize(1280, 720));
        QWidget *page = nav().currentPage();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(testsupport::waitUntil([&] { return c.titlePixels(page) > 0; }));
        // Measured at scale 1.0, as the base for both checks. A title of 20 pixels must become 32,
        // and one of 18 must become 29, rounded from 28.8.
        const int base = c.titlePixels(page);

        // The open page follows the change; a page opened afterwards starts at the new size.
        setScale(1.6);
        EXPECT_EQ(c.titlePixels(page), qRound(base * 1.6)) << "at 1.0: " << base;
        // The first app is closed before the second opens. Its page goes with it, so `page` has to
        // be fetched again.
        app.reset();
        openApp(c.route, QSize(1280, 720));
        page = nav().currentPage();
        ASSERT_TRUE(testsupport::waitUntil([&] { return c.titlePixels(page) > 0; }));
        EXPECT_EQ(c.titlePixels(page), qRound(base * 1.6));
        app.reset();
    }
    setScale(1.0);
}

TEST_F(TextScaleTest, PagesAtTheLargestScaleLookRight)
{
    // Set before the pages open, so they are laid out at the largest size from the beginning.
    setScale(1.6);
    const struct {
        QString route;
        const char *name;
    } pages[] = { { Routes::home, "home" }, { Routes::login, "login" }, { Routes::announcement, "announcements" } };
    // Three pages, two widths and two themes give twelve pictures, each from a newly opened app,
    // with names such as `scale160_home_700_dark`.
    for (const auto &p : pages) {
        for (int width : { 1280, 700 }) {
            for (bool dark : { false, true }) {
                setDark(dark);
                openApp(p.route, QSize(width, 720));
                // Only the announcement list has to wait for its cards; for the other routes the
                // condition is true at once.
                EXPECT_TRUE(testsupport::waitUntil([&p] {
                    return p.route != Routes::announcement || nav().currentPage()->findChild<AnnouncementCard *>();
                }));
                const QString name = QStringLiteral("scale160_%1_%2_%3")
                                         .arg(QLatin1String(p.name))
                                         .arg(width)
                                         .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
                EXPECT_FALSE(QImage(screenshot(name)).isNull()) << name.toStdString();
                app.reset();
            }
        }
    }
    setDark(false);
    setScale(1.0);
}
