#pragma once

#include "routes_fixture.h"

#include "app_pages.h"
#include "config/routes.h"
#include "framework/route_page.h"
#include "modules/epub_reader/epub_fixture.h"
#include "modules/epub_reader/services/epub_service.h"
#include "modules/radio/radio_controller.h"
#include "utils/screen_utils.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

/// Sweeps run one test per route of the route table, so a page added to the table is swept
/// without anyone naming it; the shards deal the routes out like any other tests.
namespace routesweep {

/// Every route name the app's navigator holds (the pages, then the developer's pages), in order.
inline std::vector<std::string> routeNames()
{
    std::vector<std::string> out;
    for (const fw::RoutePage &page : AppPages::pages() + AppPages::developerPages())
        out.push_back(page.name.toStdString());
    return out;
}

/// "/pronunciation/rule/:id" → "pronunciation_rule_id", a test name gtest accepts.
inline std::string testName(const ::testing::TestParamInfo<std::string> &info)
{
    std::string out;
    for (char c : info.param)
        out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    while (!out.empty() && out.front() == '_')
        out.erase(out.begin());
    return out.empty() ? std::string("root") : out;
}

/// A location that opens `name`: path parameters get a sample value.
inline QString sampleLocation(QString name)
{
    static const QRegularExpression parameter(QStringLiteral(":[A-Za-z]+"));
    return name.replace(parameter, QStringLiteral("42"));
}

} // namespace routesweep

/// The app started signed in over a plain base page; `openRoute` opens one route of the table
/// with the arguments it needs, the way the app opens it.
class RouteSweepFixture : public RoutesFixture, public ::testing::WithParamInterface<std::string> {
protected:
    QString routeName() const { return QString::fromStdString(GetParam()); }

    void startSignedIn(QSize size = QSize(420, 760))
    {
        quietUi();
        auth->isLoggedIn.set(true); // so the guarded route opens its own page
        startApp();
        app->window()->resize(size);
        replaceAll(Routes::completeInfo);
        ASSERT_TRUE(testsupport::waitUntil([] { return nav().currentName() == Routes::completeInfo; }));
        app->window()->show();
        // The size class folds resizes within half a second of the last (an earlier test's
        // window among them): pages pick their layout from it, so it must be the window's own.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return ScreenUtils::instance().isMobile() == (size.width() < ScreenUtils::tabletMinWidth); }, 2000));
    }

    /// Opens `name` on top of the base page and lets its first loads run; null when it did not open.
    QWidget *openRoute(const QString &name, int settleMs = 80)
    {
        openBeneath(name);
        push(routesweep::sampleLocation(name), argumentsFor(name));
        if (!testsupport::waitUntil([&] { return nav().currentName() == name; }, 3000)) {
            ADD_FAILURE() << name.toStdString() << " did not open (on " << nav().currentName().toStdString() << ")";
            return nullptr;
        }
        testsupport::spinEvents(settleMs);
        return nav().currentName() == name ? nav().currentPage() : nullptr;
    }

    /// Back to the base page, the swept page (and any opened beneath it) gone.
    void closeRoute()
    {
        QPointer<QWidget> page = nav().currentPage();
        while (nav().stackNames().size() > 1) {
            const int depth = int(nav().stackNames().size());
            ASSERT_TRUE(nav().back());
            ASSERT_TRUE(testsupport::waitUntil([&] { return nav().stackNames().size() < depth; }));
        }
        ASSERT_EQ(nav().currentName(), Routes::completeInfo);
        ASSERT_TRUE(testsupport::waitUntil([&] { return page.isNull(); }));
    }

    /// The route a page opens from, where it shows nothing without it: the radio's detail shows
    /// the station chosen on the list.
    void openBeneath(const QString &name)
    {
        if (name != Routes::radioDetail)
            return;
        push(Routes::radio);
        ASSERT_TRUE(testsupport::waitUntil([] { return nav().currentName() == Routes::radio; }, 3000));
        RadioController *radio = RadioController::to();
        ASSERT_NE(radio, nullptr);
        ASSERT_FALSE(radio->stations.isEmpty());
        radio->currentStation.set(radio->stations.value().first());
    }

    /// The arguments a route cannot open without: the reader gets a small book, the log viewer a
    /// log file.
    QVariant argumentsFor(const QString &name)
    {
        if (name == Routes::devLog) {
            const QString file = QDir(home).filePath(QStringLiteral("sample.log"));
            QFile log(file);
            EXPECT_TRUE(log.open(QIODevice::WriteOnly));
            log.write("2026-12-18 06:00:00 [I] App: 启动\n");
            return file;
        }
        if (name != Routes::epubReaderView)
            return {};
        if (!m_book) {
            EpubBuilder builder = EpubBuilder::sample();
            builder.title = bookTitle;
            const QString file = builder.writeTo(QDir(home).filePath(QStringLiteral("books/sample.epub")));
            EpubService service;
            m_book = testsupport::runTask(service.parseEpubFile(file));
            EXPECT_TRUE(m_book.has_value()) << "the sample book did not parse";
        }
        return m_book ? QVariant(QVariantMap{ { QStringLiteral("book"), QVariant::fromValue(*m_book) } }) : QVariant();
    }

    /// The title of the book the reader opens.
    QString bookTitle = QStringLiteral("Война и мир");

private:
    std::optional<EpubBookModel> m_book;
};
