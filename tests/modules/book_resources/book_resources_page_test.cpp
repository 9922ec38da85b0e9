/*
 * Drives the catalogue, detail and report screens in a window against a scripted server and checks
 * layout, labels, colours, download states and the report that is posted. A helper shows a window
 * that knows only the catalogue route, pushes it and hands back the wanted page; detail pages are
 * then opened through the catalogue's controller. Server answers have to be registered before the
 * screen or click that asks for them. Window, theme and server live in the fixture, so tests that
 * loop over sizes and themes leave for "/blank" and drop the window before the next round.
 * pumpUntil() waits are given the fixture's clock, waitUntil() waits are not.
 */
#include "book_resources_fixture.h"

#include "base/api/feedback_api_service.h"
#include "config/routes.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "modules/book_resources/book_resource_detail_page.h"
#include "modules/book_resources/book_resources_binding.h"
#include "modules/book_resources/book_resources_controller.h"
#include "modules/book_resources/book_resources_page.h"
#include "modules/book_resources/controllers/book_resource_detail_controller.h"
#include "modules/book_resources/widgets/book_resource_card.h"
#include "modules/book_resources/widgets/book_resource_detail_section.h"
#include "modules/book_resources/widgets/book_resource_download_button.h"
#include "modules/book_resources/widgets/book_resource_info_card.h"
#include "modules/book_resources/widgets/book_resource_report_dialog.h"
#include "support/clock_pump.h"
#include "widgets/elided_text.h"
#include "widgets/feedback/feedback_choice_chip.h"
#include "widgets/feedback/feedback_submit_button.h"
#include "widgets/feedback/feedback_text_area.h"

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

namespace {

using testsupport::Request;
using testsupport::Response;

// The one route these tests register. Its binding has to be listed here because the tests fetch
// BookResourcesController with find() once the route is pushed. The factory returns a page without
// a parent, so the caller of the factory takes it over.
fw::RoutePage catalogueRoute()
{
    fw::RoutePage page;
    page.name = Routes::bookResources;
    page.page = [](const fw::RouteContext &) -> QWidget * { return new BookResourcesPage; };
    page.bindings = { &BookResourcesBinding::dependencies };
    return page;
}

class BookResourcesPageTest : public BookResourcesFixture {
protected:
    void SetUp() override
    {
        BookResourcesFixture::SetUp();
        quietUi();
    }

    // Opens the catalogue and returns it after its first load has ended, so callers can count
    // cards straight away. The checks inside are EXPECT, since ASSERT cannot be used in a function
    // that returns a value; callers must test the pointer themselves.
    BookResourcesPage *openCatalogue(QSize size, bool dark = false)
    {
        // The theme is set before the window is shown, so the page is built in the wanted colours
        // from the start.
        useDark(dark);
        showWindow({ catalogueRoute() }, size);
        push(Routes::bookResources);
        auto *page = currentPage<BookResourcesPage>();
        EXPECT_NE(page, nullptr);
        auto &c = find<BookResourcesController>();
        // The first query starts with the page itself. Without this wait the grid would be
        // inspected before its records are in.
        EXPECT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return !c.isLoading(); }));
        settle();
        return page;
    }

    void useDark(bool dark)
    {
        // A test may call this once per round: the theme is started the first time only, and later
        // calls just switch between light and dark.
        if (!theme)
            startTheme();
        setDark(dark);
    }

    void settle()
    {
        // Two rounds, so that work posted while the first one runs, such as a layout after a
        // rebuild, still gets its turn before the caller looks at the widgets.
        testsupport::spinEvents(30);
        testsupport::spinEvents(30);
    }

    /// Mixed categories, 20 a page, `pages` pages.
    void serveCatalogue(int pages)
    {
        // The handler runs long after this function has returned, so it takes `pages` by value. It
        // answers with the page number it was asked for and puts that number into the ids: item 3
        // of page 2 is "p2-3", so entries of different pages never share an id.
        server->onHandler("POST", BookResourcesApi::queryPath, [pages](const Request &r) {
            const Json body = Json::parse(r.body.toStdString());
            const int n = body["pageNum"].get<int>();
            // Chosen to mix plain keys, a capitalised one, one that has no label of its own
            // ("poetry") and an empty one. With 20 items over 8 values each category comes up at
            // least twice, which also shows that repeats add no second category button.
            static const char *cats[]
                = { "grammar", "Vocabulary", "literature", "textbook", "exercise", "poetry", "reading", "" };
            static const char *types[] = { "pdf", "epub", "docx", "mp3", "zip", "mobi", "PDF", "txt" };
            Json list = Json::array();
            for (int i = 0; i < 20; ++i) {
                Json e = entryJson(QStringLiteral("p%1-%2").arg(n).arg(i), QString::fromLatin1(cats[i % 8]));
                e["fileType"] = types[i % 8];
                e["title"] = toStdString(QStringLiteral("俄语学习资料 第%1册").arg(i + 1));
                // Items 4, 9, 14 and 19 come without an uploader, so each page holds both kinds of
                // card.
                if (i % 5 == 4)
                    e["uploaderName"] = "";
                list.push_back(e);
            }
            return Response::json(pageBody(list, pages, n));
        });
    }

    /// The first card's body colour, as the window shows it.
    QColor firstCardColour(BookResourcesPage *page)
    {
        // value(0) gives null for an empty grid instead of failing on the index. The invalid
        // colour returned then has red and green at 0, so the caller's colour check fails rather
        // than the test crashing.
        BookResourceCard *card = page->grid()->cards().value(0);
        if (!card)
            return {};
        const QImage shot = window->grab().toImage();
        // A point near the left edge, a third of the way down, turned into window coordinates
        // because the picture is of the whole window.
        const QPoint at = card->mapTo(window.get(), QPoint(12, card->height() / 3));
        // The grabbed image counts device pixels, the point logical ones. At a ratio of 2 the
        // logical point (12, 60) is read at (24, 120).
        return shot.pixelColor(at * shot.devicePixelRatio());
    }
};

// Opens the same three-page catalogue at seven window sizes and themes, and checks the layout, the
// category row and the card shape each time before saving a picture.
TEST_F(BookResourcesPageTest, LayoutsColumnsFooterAndShots)
{
    serveCatalogue(3);
    struct Shot {
        QSize size;
        bool dark;
        bool wide;
        int columns;
        const char *name;
    };
    // Columns do not follow from the wide flag alone: 700 is narrow and 1000 is wide, yet both
    // have 5 columns. The flag changes somewhere between those two widths.
    const Shot shots[] = {
        { QSize(700, 800), false, false, 5, "list_700_light" },
        { QSize(1400, 800), false, true, 6, "list_1400_light" },
        { QSize(700, 800), true, false, 5, "list_700_dark" },
        { QSize(1400, 800), true, true, 6, "list_1400_dark" },
        { QSize(650, 900), false, false, 5, "list_650x900_light" },
        { QSize(1000, 700), false, true, 5, "list_1000x700_light" },
        { QSize(420, 760), false, false, 3, "list_420_light" },
    };
    for (const Shot &s : shots) {
        BookResourcesPage *page = openCatalogue(s.size, s.dark);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->isWideLayout(), s.wide) << s.name;
        EXPECT_EQ(page->grid()->columns(), s.columns) << s.name;
        EXPECT_EQ(page->listState(), BookResourcesPage::ListState::grid) << s.name;
        EXPECT_EQ(page->grid()->cards().size(), 20) << s.name;
        EXPECT_TRUE(page->showsFooter()) << s.name;
        const QList<QAbstractButton *> items = page->categoryItems();
        // Has to stop the test here, because the next lines index into the list.
        ASSERT_FALSE(items.isEmpty()) << s.name;
        EXPECT_EQ(items[0]->text(), QStringLiteral("全部"));
        EXPECT_TRUE(items[0]->isChecked());
        QStringList labels;
        for (QAbstractButton *b : items)
            labels << b->text();
        // "全部" comes first, then one button per category in the order serveCatalogue() sends them.
        // "Vocabulary" finds its label despite the capital, "poetry" is shown as received, and the
        // empty category gets no button.
        EXPECT_EQ(labels, QStringList({ "全部", "语法", "词汇", "文学", "教材", "练习", "poetry", "阅读" })) << s.name;
        BookResourceCard *first = page->grid()->cards()[0];
        // Width and height are whole pixels, so the ratio can only be met approximately.
        EXPECT_NEAR(qreal(first->width()) / first->height(), BookResourceCard::aspectRatio, 0.02) << s.name;
        const QString path = screenshot(QStringLiteral("book_resources"), QString::fromLatin1(s.name), nullptr, 60);
        EXPECT_FALSE(QImage(path).isNull()) << s.name;
        const QColor colour = firstCardColour(page);
        // The grammar colour is 0xFF10B981, with green at 185 and red at 16. A margin of 40 leaves
        // room for shading on the card and still rules out a neutral or red surface.
        EXPECT_GT(colour.green(), colour.red() + 40) << s.name << ": the grammar card is green";
        // The page is left and events are run while the window still exists; only then is the
        // window dropped. The next round builds a new one at its own size.
        replaceAll(QStringLiteral("/blank"));
        testsupport::spinEvents(5);
        window.reset();
    }
}

// Follows the footer through its life: there while a further page exists, loading while that page
// is fetched, gone after the last one. A refresh that finds nothing then brings up the empty
// state.
TEST_F(BookResourcesPageTest, FooterGoesAfterTheLastPageAndEmptyStateShows)
{
    serveCatalogue(2);
    BookResourcesPage *page = openCatalogue(QSize(700, 800));
    auto &c = find<BookResourcesController>();
    // The second page takes a while, so the footer can be seen loading.
    server->onHandler("POST", BookResourcesApi::queryPath, [](const Request &) {
        // Says that this is page 2 of 2, which is what turns hasMore() off afterwards. The delay
        // keeps the request open long enough for the loading footer to be observed.
        return Response::json(pageBody(records(20, QStringLiteral("late")), 2, 2)).withDelay(200);
    });
    // A QCoro task starts running when it is called, so the request is already under way during
    // the wait below. runTask() then sees the same task through to its end.
    QCoro::Task<> more = c.loadMoreResources();
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->footerShowsLoading(); })) << "加载更多... while it loads";
    runTask(std::move(more));
    settle();
    EXPECT_FALSE(c.hasMore());
    EXPECT_FALSE(page->showsFooter());
    // 20 cards from the first page plus the 20 "late" ones: loading more appends and does not
    // replace.
    EXPECT_EQ(page->grid()->cards().size(), 40);

    server->on("POST", BookResourcesApi::queryPath, Response::json(pageBody(Json::array(), 0)));
    runTask(c.refreshResources());
    settle();
    EXPECT_EQ(page->listState(), BookResourcesPage::ListState::empty);
    const QList<QLabel *> labels = page->findChildren<QLabel *>();
    // Looks for a visible label, since a hidden one with the same text would not prove that the
    // empty state is on screen.
    const bool titled = std::any_of(labels.begin(), labels.end(),
        [](QLabel *l) { return l->isVisible() && l->text() == QStringLiteral("暂无图书资源"); });
    EXPECT_TRUE(titled);
    // The refresh returned no records at all, yet the category buttons collected from the earlier
    // pages are kept.
    EXPECT_TRUE(page->categoryItems().size() > 1) << "labels met before stay";
}

TEST_F(BookResourcesPageTest, CardsShowTheirCategoryAndType)
{
    struct Case {
        const char *category;
        const char *fileType;
        const char *label;
        QRgb colour;
        const char *typeText;
    };
    // A Chinese label and an English key in any case lead to the same label and colour. An unknown
    // category keeps its own text, an empty one shows none, and both take the blue 0xFF3B82F6.
    // File types are shown in capitals.
    const Case cases[] = {
        { "语法", "pdf", "语法", 0xFF10B981, "PDF" },
        { "Grammar", "PDF", "语法", 0xFF10B981, "PDF" },
        { "poetry", "mobi", "poetry", 0xFF3B82F6, "MOBI" },
        { "", "zip", "", 0xFF3B82F6, "ZIP" },
    };
    for (const Case &k : cases) {
        BookResourceResponse entry = BookResourceResponse::fromJson(entryJson("c", QString::fromUtf8(k.category)));
        entry.fileType = QString::fromLatin1(k.fileType);
        BookResourceCard card(entry, {});
        EXPECT_EQ(card.categoryText(), QString::fromUtf8(k.label));
        EXPECT_EQ(card.fileTypeText(), QString::fromLatin1(k.typeText));
        // The card stands alone with no layout to size it, so it needs a size before it is
        // grabbed.
        card.resize(136, 200);
        const QImage image = card.grab().toImage();
        const QColor at = image.pixelColor(QPoint(6, 6) * image.devicePixelRatio());
        // Only the hue is compared, so a lighter or darker shade still passes. The green has a hue
        // of about 160 and the blue about 217, so a tolerance of 12 cannot confuse them.
        EXPECT_LT(std::abs(at.hue() - QColor(k.colour).hue()), 12) << k.category;
    }
    BookResourceResponse anonymous = BookResourceResponse::fromJson(entryJson("a"));
    anonymous.uploaderName.clear();
    EXPECT_FALSE(BookResourceCard(anonymous, {}).showsUploader());
}

// Adds the way to the detail page, which is reached through the catalogue because it has no route
// of its own here.
class BookResourceDetailPageTest : public BookResourcesPageTest {
protected:
    // Opens the detail page for an entry made by the test. The entry is handed to the controller
    // directly, so the catalogue behind it can be served empty. Returns null if another page is on
    // top; callers must check.
    BookResourceDetailPage *openDetail(const BookResourceResponse &entry, QSize size, bool dark)
    {
        useDark(dark);
        showWindow({ catalogueRoute() }, size);
        server->on("POST", BookResourcesApi::queryPath, Response::json(pageBody(Json::array(), 0)));
        push(Routes::bookResources);
        // Only possible after the push above, as the route's binding is what provides this
        // controller.
        find<BookResourcesController>().openResourceDetail(entry);
        testsupport::spinEvents(5);
        auto *page = currentPage<BookResourceDetailPage>();
        settle();
        return page;
    }
};

// Walks each layout and theme through a whole download: idle, running, cancelled, and then a
// second entry that completes. One button serves every state, so its text and the bar's state are
// checked together.
TEST_F(BookResourceDetailPageTest, DetailDuringAndAfterADownloadInBothWidthsAndThemes)
{
    // This body stops part-way, which holds the download in its running state for as long as the
    // checks need. The other address delivers its whole file.
    server->on("GET", QStringLiteral("/stall/*"), Response::stallMidBody(QByteArray(4 * kMb, 'a')));
    server->on("GET", QStringLiteral("/done/*"), Response::text(QByteArray(kMb, 'b')));
    struct Shot {
        QSize size;
        bool dark;
        bool wide;
        const char *name;
    };
    const Shot shots[] = {
        { QSize(420, 760), false, false, "detail_narrow_light" },
        { QSize(1280, 720), false, true, "detail_wide_light" },
        { QSize(420, 760), true, false, "detail_narrow_dark" },
        { QSize(1280, 720), true, true, "detail_wide_dark" },
    };
    int n = 0;
    for (const Shot &s : shots) {
        // A new id and file name for each round (d1 with s1.pdf, d2 with s2.pdf), so no round
        // meets a file that an earlier one saved and each starts in the download state.
        ++n;
        const QString id = QStringLiteral("d%1").arg(n);
        BookResourceResponse stalled = BookResourceResponse::fromJson(
            entryJson(id, "grammar", server->baseUrl() + QStringLiteral("/stall/s%1.pdf").arg(n)));
        stalled.title = QStringLiteral("俄语语法精讲：名词的六个格与变格规则");
        stalled.description = QStringLiteral("系统讲解俄语名词、形容词的变格，附大量例句与练习。适合初中级学习者。");
        BookResourceDetailPage *page = openDetail(stalled, s.size, s.dark);
        ASSERT_NE(page, nullptr) << s.name;
        EXPECT_EQ(page->isWideLayout(), s.wide) << s.name;
        EXPECT_EQ(nav().currentName(), QStringLiteral("/page")) << "pushed without a route name";
        EXPECT_EQ(page->property("fw.transition.ms").toInt(), BookResourcesController::detailSlideMs);
        EXPECT_EQ(page->detailSection()->valueOf(QStringLiteral("上传时间")), QStringLiteral("2024-05-01"));
        EXPECT_EQ(page->detailSection()->valueOf(QStringLiteral("文件类型")), QStringLiteral("PDF"));
        EXPECT_EQ(page->downloadBar()->state(), BookResourceDownloadButton::State::download);
        EXPECT_EQ(page->downloadBar()->actionButton()->text(), QStringLiteral("阅读资源"));
        EXPECT_EQ(page->infoCard()->categoryLabel()->text(), QStringLiteral("语法"));
        EXPECT_EQ(page->infoCard()->uploaderLabel()->text(), QStringLiteral("上传者：Анна"));
        EXPECT_EQ(page->infoCard()->cover()->heroTag(), QStringLiteral("book_cover_") + id);

        page->downloadBar()->actionButton()->click();
        BookResourceDetailController *c = page->controller();
        // The prefix with its trailing blank is followed by the amounts, so the wait ends once
        // some bytes have been counted and the progress is above zero.
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return c->downloadStatus().startsWith(QStringLiteral("下载中... ")); }));
        settle();
        EXPECT_EQ(page->downloadBar()->state(), BookResourceDownloadButton::State::downloading);
        EXPECT_EQ(page->downloadBar()->actionButton()->text(), QStringLiteral("取消下载"));
        ASSERT_NE(page->downloadBar()->statusLabel(), nullptr);
        // How much has arrived by now varies, so only the fixed end of the text is compared: the
        // total of 4 MB.
        EXPECT_TRUE(page->downloadBar()->statusLabel()->text().contains(QStringLiteral("MB / 4.0 MB)")));
        EXPECT_GT(page->downloadBar()->shownProgress(), 0.0);
        screenshot(QStringLiteral("book_resources"), QString::fromLatin1(s.name) + QStringLiteral("_downloading"),
            nullptr, 60);
        // The same button now means cancel; afterwards the bar is back where it began.
        page->downloadBar()->actionButton()->click();
        settle();
        EXPECT_EQ(page->downloadBar()->state(), BookResourceDownloadButton::State::download);

        // Another entry whose file arrives whole.
        BookResourceResponse done = stalled;
        // The copy differs in id and address only, so the page that follows is for another entry
        // with another target file.
        done.objectId = id + QStringLiteral("x");
        done.fileUrl = server->baseUrl() + QStringLiteral("/done/d%1.pdf").arg(n);
        nav().back();
        testsupport::spinEvents(5);
        find<BookResourcesController>().openResourceDetail(done);
        testsupport::spinEvents(5);
        // The former page was left with back(), so the pointers to page and controller must both
        // be fetched again before use.
        page = currentPage<BookResourceDetailPage>();
        ASSERT_NE(page, nullptr);
        settle();
        page->downloadBar()->actionButton()->click();
        c = page->controller();
        ASSERT_TRUE(testsupport::pumpUntil(
            clock->clock, [&] { return !c->isDownloading(); }, 20000));
        settle();
        EXPECT_EQ(page->downloadBar()->state(), BookResourceDownloadButton::State::open) << s.name;
        EXPECT_EQ(page->downloadBar()->actionButton()->text(), QStringLiteral("打开文件"));
        takeToastsFromWindow(false);
        screenshot(
            QStringLiteral("book_resources"), QString::fromLatin1(s.name) + QStringLiteral("_done"), nullptr, 60);
        takeToastsFromWindow(false);
        replaceAll(QStringLiteral("/blank"));
        testsupport::spinEvents(5);
        window.reset();
    }
}

// Guards against a bar that rebuilds its widgets on each progress step. A Qt button reports a
// click only if the same widget gets both press and release, so a rebuild in between would swallow
// the learner's cancel.
TEST_F(BookResourceDetailPageTest, ProgressUpdatesTheBarInPlaceAndACancelClickDuringItIsNeverLost)
{
    server->on("GET", QStringLiteral("/stall/*"), Response::stallMidBody(QByteArray(4 * kMb, 'a')));
    BookResourceResponse entry = BookResourceResponse::fromJson(
        entryJson("p1", "grammar", server->baseUrl() + QStringLiteral("/stall/p.pdf")));
    BookResourceDetailPage *page = openDetail(entry, QSize(420, 760), false);
    ASSERT_NE(page, nullptr);
    BookResourceDetailController *c = page->controller();
    QTest::mouseClick(page->downloadBar()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return c->downloadStatus().startsWith(QStringLiteral("下载中... ")); }));
    settle();
    ASSERT_EQ(page->downloadBar()->state(), BookResourceDownloadButton::State::downloading);
    // QPointer turns null when its widget is deleted, so a rebuilt button or label is noticed
    // instead of leaving a dangling pointer.
    QPointer<QAbstractButton> cancel = page->downloadBar()->actionButton();
    QPointer<QLabel> status = page->downloadBar()->statusLabel();
    ASSERT_TRUE(cancel && status);

    // More of the file arrives while the learner presses and releases "取消下载".
    QTest::mousePress(cancel, Qt::LeftButton);
    for (int step = 1; step <= 5; ++step) {
        // The server has stalled, so the steps are written straight into the controller's values,
        // which the bar watches. arg() fills both places of %1: step 3 gives a progress of 0.3 and
        // "下载中... 30.0% (0.30 MB / 4.0 MB)".
        c->downloadProgress.set(0.1 * step);
        c->downloadStatus.set(QStringLiteral("下载中... %1.0% (0.%1 MB / 4.0 MB)").arg(step * 10));
        settle();
        ASSERT_TRUE(cancel) << "the button stays the same widget";
        ASSERT_TRUE(status);
        EXPECT_EQ(page->downloadBar()->actionButton(), cancel.data());
        EXPECT_EQ(status->text(), c->downloadStatus()) << "updated in place";
        EXPECT_DOUBLE_EQ(page->downloadBar()->shownProgress(), 0.1 * step);
    }
    ASSERT_TRUE(cancel);
    // Completes the press made before the five updates; only now does the button emit its click.
    QTest::mouseRelease(cancel, Qt::LeftButton);
    settle();
    EXPECT_FALSE(c->isDownloading()) << "the click cancelled the download";
    EXPECT_EQ(page->downloadBar()->state(), BookResourceDownloadButton::State::download);
    EXPECT_EQ(page->downloadBar()->statusLabel(), nullptr);
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("已取消下载")));
}

// Takes the report sheet through choosing a reason, a refused report and an accepted one. What the
// learner entered must survive the refusal, so that a second try needs no retyping.
TEST_F(BookResourceDetailPageTest, ReportSheetSendsTheReportAndKeepsItsInputOnFailure)
{
    // Handed out one per request: first a refusal, then a success. The handler refers to this list
    // by reference, so the list has to stay alive while requests can still come in.
    QList<QByteArray> answers = { R"({"success":false,"code":5000,"message":"busy"})",
        R"({"success":true,"code":2000,"message":"ok","data":null})" };
    server->onHandler("POST", FeedbackApiService::path, [&answers](const Request &) {
        return Response::json(answers.isEmpty() ? QByteArray("{}") : answers.takeFirst());
    });
    for (bool dark : { false, true }) {
        BookResourceResponse entry = BookResourceResponse::fromJson(entryJson("rep-1"));
        entry.title = QStringLiteral("俄语阅读教程（第二册）");
        BookResourceDetailPage *page = openDetail(entry, QSize(420, 760), dark);
        ASSERT_NE(page, nullptr);
        static_cast<QAbstractButton *>(page->reportButton())->click();
        settle();
        auto *sheet = qobject_cast<BookResourceReportDialog *>(window->modalLayer()->topContent());
        ASSERT_NE(sheet, nullptr);
        EXPECT_FALSE(sheet->submitButton()->isEnabled()) << "no reason yet";
        sheet->tapReason(QStringLiteral("链接失效"));
        EXPECT_TRUE(sheet->submitButton()->isEnabled());
        // A second tap on the chosen reason takes the choice back, and with it the right to
        // submit.
        sheet->tapReason(QStringLiteral("链接失效"));
        EXPECT_FALSE(sheet->selectedReason());
        EXPECT_FALSE(sheet->submitButton()->isEnabled());
        sheet->chips()[0]->click();
        EXPECT_EQ(sheet->selectedReason(), QStringLiteral("侵犯版权"));
        // 201 characters are too many, so the field cuts the text to its limit. The character
        // takes a single QChar, so size() counts whole characters.
        sheet->explanationField()->setText(QString(201, QChar(0x5B57)));
        EXPECT_EQ(sheet->explanationField()->text().size(), BookResourceReportDialog::maxExplanationLength);
        // Blanks only, to show further down that they are sent as typed and not treated as a
        // missing explanation.
        sheet->explanationField()->setText(QStringLiteral("   "));
        settle();
        screenshot(QStringLiteral("book_resources"),
            dark ? QStringLiteral("report_dark") : QStringLiteral("report_light"), nullptr, 60);
        // The dark round is there for its picture alone. The light round before it has already
        // used up both answers.
        if (dark)
            break;

        runTask(sheet->_submitReport());
        EXPECT_TRUE(takeToastsFromWindow(false).contains(QStringLiteral("提交失败，请稍后重试")));
        ASSERT_EQ(window->modalLayer()->topContent(), sheet) << "a refused report keeps the sheet open";
        EXPECT_EQ(sheet->selectedReason(), QStringLiteral("侵犯版权"));
        EXPECT_EQ(sheet->explanationField()->text(), QStringLiteral("   "));
        EXPECT_FALSE(sheet->isSubmitting());

        ToastUtils::forgetLastToast();
        runTask(sheet->_submitReport());
        EXPECT_TRUE(takeToastsFromWindow(false).contains(QStringLiteral("举报已提交，感谢您的反馈！")));
        settle();
        EXPECT_FALSE(window->modalLayer()->hasOpen());
        const QList<Request> sent = server->requests("POST", FeedbackApiService::path);
        // Both attempts reached the server. The body checked below is that of the second, accepted
        // one.
        ASSERT_EQ(sent.size(), 2);
        const Json body = Json::parse(sent.last().body.toStdString());
        EXPECT_EQ(body["content"],
            "举报图书资源：\n资源标题：俄语阅读教程（第二册）\n资源ID：rep-1\n举报原因：侵犯版权\n详细描述：   \n");
        EXPECT_EQ(body["category"], "图书资源举报");
        EXPECT_EQ(body["contactInfo"], "");
        EXPECT_TRUE(body["username"].is_null());
        replaceAll(QStringLiteral("/blank"));
        testsupport::spinEvents(5);
        window.reset();
    }
    // With no explanation at all the report says "无", unlike the three blanks above, which were
    // passed on unchanged.
    EXPECT_EQ(
        BookResourceReportDialog::buildReport(BookResourceResponse::fromJson(entryJson("x")), "其他问题", QString()),
        QStringLiteral("举报图书资源：\n资源标题：俄语语法 x\n资源ID：x\n举报原因：其他问题\n详细描述：无\n"));
}

TEST_F(BookResourceDetailPageTest, InfoCardCategoriesAndCovers)
{
    struct Case {
        const char *category;
        const char *fileType;
        const char *shown;
        const char *typeText;
    };
    // "诗歌" and "listening" have no entry in the category table and are shown as received; the
    // known keys are translated whatever their case.
    const Case cases[] = {
        { "Grammar", "pdf", "语法", "PDF" },
        { "诗歌", "mobi", "诗歌", "MOBI" },
        { "other", "Pdf", "其它", "PDF" },
        { "listening", "epub", "listening", "EPUB" },
    };
    for (const Case &k : cases) {
        BookResourceResponse entry = BookResourceResponse::fromJson(entryJson("i", QString::fromUtf8(k.category)));
        entry.fileType = QString::fromLatin1(k.fileType);
        BookResourceInfoCard card(entry);
        EXPECT_EQ(card.categoryLabel()->text(), QString::fromUtf8(k.shown));
        EXPECT_EQ(card.fileTypeLabel()->text(), QString::fromLatin1(k.typeText));
        EXPECT_FALSE(card.cover()->isLoading()) << "no address: the default cover at once";
    }
    BookResourceResponse nobody = BookResourceResponse::fromJson(entryJson("n"));
    nobody.uploaderName.clear();
    // Without an uploader the label is not created at all, so users of uploaderLabel() must expect
    // null.
    EXPECT_EQ(BookResourceInfoCard(nobody).uploaderLabel(), nullptr);

    server->on("GET", QStringLiteral("/cover-broken.png"), Response::text(404, "gone"));
    BookResourceResponse broken = BookResourceResponse::fromJson(entryJson("b"));
    broken.coverUrl = server->baseUrl() + QStringLiteral("/cover-broken.png");
    BookResourceCover cover(broken);
    // The answer can only come in through the event loop, which has not run since the cover was
    // made, so the cover is still loading here.
    EXPECT_TRUE(cover.isLoading());
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return !cover.isLoading(); }));
    EXPECT_FALSE(cover.showsNetworkPicture()) << "the default cover after a failure";
}

} // namespace
