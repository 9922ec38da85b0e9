#pragma once

#include "epub_fixture.h"

#include "framework/container.h"
#include "framework/modal_layer.h"
#include "modules/epub_reader/epub_reader_binding.h"
#include "modules/epub_reader/epub_reader_controller.h"
#include "modules/epub_reader/epub_reader_page.h"
#include "modules/epub_reader/epub_reader_view_controller.h"
#include "modules/epub_reader/epub_reader_view_page.h"
#include "modules/epub_reader/widgets/enhanced_page_flip_widget.h"
#include "modules/epub_reader/widgets/epub_paged_view.h"
#include "modules/epub_reader/widgets/epub_reader_page_content.h"
#include "modules/epub_reader/widgets/epub_reader_page_view.h"
#include "modules/epub_reader/widgets/epub_reader_paper_page.h"
#include "support/app_harness.h"
#include "support/clock_pump.h"
#include "support/run_task.h"
#include "utils/image_picker.h"
#include "utils/toast_utils.h"

#include <QImage>
#include <QPushButton>
#include <QSet>

#include <gtest/gtest.h>

/// The shelf and the reader on their own routes in a shown window, with the file picker answering
/// `pickedPath` (none: a cancelled pick).
class EpubUiFixture : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        startServices();
        quietUi();
        ImagePicker::setPickOverride([this]() -> QCoro::Task<std::optional<QString>> { co_return pickedPath; });
        atTearDown([] { ImagePicker::setPickOverride({}); });
    }

    static QList<fw::RoutePage> routes()
    {
        fw::RoutePage shelf;
        shelf.name = QStringLiteral("/epub-reader");
        shelf.page = [](const fw::RouteContext &) -> QWidget * { return new EpubReaderPage; };
        shelf.bindings = { &EpubReaderBinding::dependencies };
        fw::RoutePage reader;
        reader.name = QStringLiteral("/epub-reader/view");
        reader.page = [](const fw::RouteContext &) -> QWidget * { return new EpubReaderViewPage; };
        reader.bindings = { &EpubReaderViewBinding::dependencies };
        return { shelf, reader };
    }

    EpubReaderPage *openShelf(QSize size = QSize(700, 800))
    {
        showWindow(routes(), size);
        push(QStringLiteral("/epub-reader"));
        EpubReaderPage *page = nullptr;
        testsupport::waitUntil([&] {
            page = currentPage<EpubReaderPage>();
            return page && page->bodyState() != EpubReaderPage::BodyState::loading;
        });
        return page;
    }

    EpubReaderController *shelf() { return fw::Container::instance().tryFind<EpubReaderController>(); }
    EpubReaderViewController *reader() { return fw::Container::instance().tryFind<EpubReaderViewController>(); }

    /// A book file in the data root (outside the shelf's folder, as a user's download).
    QString bookFile(const EpubBuilder &b, const QString &name)
    {
        return b.writeTo(QDir(home).filePath(QStringLiteral("downloads/") + name));
    }

    /// Imports `path` through the floating button and waits until the toast `expected` shows.
    bool importThroughButton(const QString &path, const QString &expected)
    {
        pickedPath = path;
        // The same toast twice within 5 s would be dropped.
        ToastUtils::forgetLastToast();
        takeToastsFromWindow(false);
        EpubReaderPage *page = currentPage<EpubReaderPage>();
        if (!page)
            return false;
        page->floatingAddButton()->click();
        const bool shown = testsupport::waitUntil(
            [&] { return toastMessages().contains(expected) && shelf() && !shelf()->isLoading(); }, 20000);
        // The page rebuilds on the next turn of the event loop.
        testsupport::spinEvents(10);
        return shown;
    }

    /// `n` chapters of `paragraphs` paragraphs each.
    static EpubBuilder longBook(int n, int paragraphs)
    {
        EpubBuilder b;
        for (int c = 0; c < n; ++c) {
            QString body = QStringLiteral("<h1>Глава %1</h1>").arg(c + 1);
            for (int p = 0; p < paragraphs; ++p)
                body += QStringLiteral("<p>Глава %1, абзац %2. Это было давно, в одном старом городе у реки, где "
                                       "жили люди, которые любили читать книги по вечерам.</p>")
                            .arg(c + 1)
                            .arg(p + 1);
            b.addChapter(QStringLiteral("text/ch%1.xhtml").arg(c + 1), QStringLiteral("Глава %1").arg(c + 1),
                EpubBuilder::xhtml(QStringLiteral("Глава %1").arg(c + 1), body));
        }
        return b;
    }

    /// Whether the picture has at least `share` of its pixels differing from its corner colour.
    static bool hasContent(const QString &png, double share = 0.01)
    {
        const QImage image(png);
        if (image.isNull())
            return false;
        const QRgb corner = image.pixel(image.width() - 1, image.height() - 1);
        int differ = 0, total = 0;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4, ++total)
                differ += image.pixel(x, y) != corner;
        return total > 0 && differ >= share * total;
    }

    /// A stored book of `chapters` chapters, imported as the shelf would, at (`chapter`, `page`).
    EpubBookModel storedBook(int chapters, int paragraphs, int chapter = 0, int page = 0)
    {
        const QString file = longBook(chapters, paragraphs)
                                 .writeTo(QDir(home).filePath(QStringLiteral("documents/epub_books/long.epub")));
        EpubService service;
        std::optional<EpubBookModel> book = testsupport::runTask(service.parseEpubFile(file));
        EXPECT_TRUE(book);
        book->currentChapterIndex = chapter;
        book->currentPosition = page;
        EpubStorageService storage;
        EXPECT_TRUE(testsupport::runTask(storage.saveBook(*book)));
        return *book;
    }

    EpubReaderViewPage *openReader(const EpubBookModel &book, QSize size = QSize(700, 900))
    {
        if (!window)
            showWindow(routes(), size);
        push(QStringLiteral("/epub-reader/view"), QVariantMap{ { QStringLiteral("book"), QVariant::fromValue(book) } });
        EpubReaderViewPage *page = nullptr;
        testsupport::waitUntil([&] {
            page = currentPage<EpubReaderViewPage>();
            return page && reader() && !reader()->pages.isEmpty() && !reader()->quickPassRunning();
        });
        // The screen rebuilds on the next turn of the event loop.
        testsupport::spinEvents(10);
        return page;
    }

    bool finishBackgroundPass()
    {
        return testsupport::pumpUntil(
            clock->clock, [&] { return reader() && !reader()->backgroundPassRunning(); }, 30000, 20);
    }

    static QSet<int> chaptersOf(const QList<EpubPageModel> &pages)
    {
        QSet<int> out;
        for (const EpubPageModel &p : pages)
            out.insert(p.chapterIndex);
        return out;
    }
    /// The page view that shows the current page, in whichever turn mode.
    static EpubReaderPageView *shownPageView(EpubReaderViewPage *page)
    {
        if (EnhancedPageFlipWidget *flip = page->pageFlip())
            if (auto *paper = qobject_cast<EpubReaderPaperPage *>(flip->liveView(flip->currentIndex())))
                return qobject_cast<EpubReaderPageView *>(paper->page());
        return page->pagedView() ? page->pagedView()->currentPageView() : nullptr;
    }

    /// Whether the page's last line ends above the bottom of the room the page view gives its text,
    /// and that room lies within the page view.
    ::testing::AssertionResult textFitsAsShown(EpubReaderPageView *view)
    {
        if (!view || !view->content())
            return ::testing::AssertionFailure() << "no page view";
        const EpubPageModel &model = reader()->pages()[view->pageIndex()];
        const EpubReaderPageContent *content = view->content();
        const double textBottom = reader()->paginator().engine().heightOf(model.text(), content->width());
        if (textBottom > content->height() + 0.5)
            return ::testing::AssertionFailure() << "page " << view->pageIndex() << ": the text needs " << textBottom
                                                 << " px, the page shows " << content->height();
        if (content->geometry().bottom() >= view->height() || !view->isVisible())
            return ::testing::AssertionFailure() << "the text room passes the page's bottom edge";
        return ::testing::AssertionSuccess();
    }

    std::optional<QString> pickedPath;
};
