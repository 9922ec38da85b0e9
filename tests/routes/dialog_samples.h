#pragma once

// Dialogs and pages shown from a page's own state, built the way that page builds them.

#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "global/services/tts/sherpa_download_dialog.h"
#include "global/services/tts/sherpa_onnx_tts_service.h"
#include "modules/annual_report/annual_report_web_view_page.h"
#include "modules/book_resources/book_resource_detail_page.h"
#include "modules/check_in/check_in_dialog_handler.h"
#include "modules/marketing/marketing_poster_dialog.h"
#include "modules/webview/views/web_loading_overlay.h"
#include "modules/webview/web_view_page.h"
#include "widgets/holiday/dancing_bear_easter_egg.h"

#include "support/run_task.h"

#include <QDate>

#include <gtest/gtest.h>

namespace dialogsamples {

inline CalendarDay checkedDay()
{
    CalendarDay day;
    day.date = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    day.status = CheckInDayStatus::checked;
    day.learnedWords = 36;
    day.learningMinutes = 25;
    day.checkInTime = QStringLiteral("21:08");
    return day;
}

inline CalendarDay missedDay()
{
    CalendarDay day;
    day.date = QDate::currentDate().addDays(-2).toString(QStringLiteral("yyyy-MM-dd"));
    day.status = CheckInDayStatus::missed;
    day.canMakeUp = true;
    return day;
}

inline QWidget *makeUpOptions()
{
    static CheckInDialogHandler handler;
    return handler.buildMakeUpOptions(missedDay());
}

/// A poster whose picture cannot be loaded: the box with its broken-image icon.
inline QWidget *marketingPoster()
{
    MarketingPosterModel poster;
    poster.posterId = QStringLiteral("p1");
    poster.title = QStringLiteral("春季特惠");
    poster.status = QStringLiteral("active");
    return new MarketingPosterDialog(poster);
}

/// Once the poster has grown to its full size (its opening runs 300 ms).
inline void posterGrown()
{
    fw::AppWindow *window = fw::AppWindow::current();
    auto *poster = window ? qobject_cast<MarketingPosterDialog *>(window->modalLayer()->topContent()) : nullptr;
    EXPECT_TRUE(poster && testsupport::waitUntil([poster] { return poster->animationValue() >= 1.0; }, 3000))
        << "the poster did not open to its full size";
}

/// The offer of an alternative voice, over a voice service the window holds.
inline void showSherpaVariantPrompt()
{
    auto *service = new SherpaOnnxTtsService(fw::AppWindow::current());
    SherpaDownloadDialog::showVariantPrompt(QStringLiteral("ru"), service);
}

inline BookResourceResponse sampleBookResource()
{
    BookResourceResponse resource;
    resource.objectId = QStringLiteral("b-1");
    resource.title = QStringLiteral("俄语语法精讲：名词的六个格与变格规则");
    resource.description = QStringLiteral("系统讲解俄语名词、形容词的变格，附大量例句与练习。");
    resource.category = QStringLiteral("grammar");
    resource.fileUrl = QStringLiteral("https://files.example/b/b-1.pdf");
    resource.fileType = QStringLiteral("pdf");
    resource.status = QStringLiteral("approved");
    resource.uploaderId = QStringLiteral("u1");
    resource.uploaderName = QStringLiteral("Анна");
    resource.createdAt = QStringLiteral("2024-05-01T10:00:00Z");
    return resource;
}

/// The annual report of an address no browser is handed, while it loads.
inline QWidget *annualReportLoading()
{
    auto *page = new AnnualReportWebViewPage(QStringLiteral("report:2025"), 2025);
    page->setLoading(true);
    page->setProgress(42);
    return page;
}

/// The frame a web page lies under while it loads, at 42 %.
inline QWidget *webLoadingFrame()
{
    auto *frame = new WebLoadingOverlay;
    frame->setProgress(42);
    return frame;
}

} // namespace dialogsamples
