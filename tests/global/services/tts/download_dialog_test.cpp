/*
 * Exercises the offer to download offline voices through its real widgets, with archives coming
 * from a scripted server. The fixture passes one flag and one callback to the dialog, and the
 * tests judge the outcome from those two, from the requests the server saw and from what lies on
 * top of the window's modal layer. Voices are installed and replies scripted before the dialog
 * opens, since its text and downloads depend on what is missing. Some tests skip the network and
 * set the service's observables directly, to check what the dialog displays.
 */
#include "tts_offline_fixture.h"

#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "global/services/tts/sherpa_download_dialog.h"
#include "widgets/dialogs/confirm_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace ttsoffline;
using testsupport::waitUntil;

class DownloadDialog : public OfflineFixture {
protected:
    void SetUp() override
    {
        OfflineFixture::SetUp();
        window = std::make_unique<fw::AppWindow>();
        window->resize(1280, 720);
        window->show();
        testsupport::spinEvents(0);
    }
    void TearDown() override
    {
        // Destroying the window takes any open overlay with it, so this must come before the event
        // turns below, which deliver the closing reports.
        window.reset();
        // Closing overlays report to the fixture's flag and callback on the next turns.
        testsupport::spinEvents(20);
        OfflineFixture::TearDown();
    }

    fw::ModalLayer &layer() { return *window->modalLayer(); }
    // Null also when another kind of content is on top, such as the restart notice, so a non-null
    // result proves that the offer itself is showing.
    SherpaDownloadDialog *dialog() { return qobject_cast<SherpaDownloadDialog *>(layer().topContent()); }

    /// Opens the default-voice offer, recording the dialog-shown callback.
    void open()
    {
        // The task ends once the dialog is up, not when the user answers, which is why the tests
        // can go on to click its buttons.
        runTask(SherpaDownloadDialog::show(&inProgress, [this](bool shown) { shownCalls << shown; }, service.get()));
        testsupport::spinEvents(0);
    }

    // Declared before the window, so destroyed after it: the dialog holds this flag's address and
    // its callback writes to shownCalls.
    fw::Observable<bool> inProgress{false};
    QList<bool> shownCalls;
    std::unique_ptr<fw::AppWindow> window;
};

TEST_F(DownloadDialog, OffersOnlyTheMissingVoiceAndFetchesIt)
{
    // With "ru" present only "zh" is missing, so the body names one voice and the server sees a
    // single request.
    installLocally("ru");
    serveArchive("zh", modelArchive("voice"));
    auto engine = recordEngines();
    open();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(SherpaDownloadDialog::bodyText({"zh"}),
              "离线语音具备以下优势：\n• 更快：本地合成，无需网络等待\n• 真人质感：更自然的语音表现\n"
              "• 免费：下载后可永久免费使用，下载好仅约 2 分钟左右\n\n需要下载以下离线语音包：zh。\n是否现在开始下载？\n"
              "（可在 设置 → 离线TTS 中查看进度，下载过程中，请勿退出app，）");
    const QList<QLabel *> labels = dialog()->findChildren<QLabel *>();
    const bool bodyShown = std::any_of(labels.begin(), labels.end(),
                                       [](QLabel *l) { return l->text() == SherpaDownloadDialog::bodyText({"zh"}); });
    EXPECT_TRUE(bodyShown);
    EXPECT_EQ(dialog()->downloadButton()->text(), "开始下载");
    EXPECT_FALSE(dialog()->progressLabel()->isVisible());

    dialog()->downloadButton()->click();
    // hasOk("zh") alone is not enough: the checks below read the notice from the top of the layer,
    // so the dialog must have given way first.
    ASSERT_TRUE(waitUntil([this] { return hasOk("zh") && !layer().topContent()->inherits("SherpaDownloadDialog"); }, 10000));
    EXPECT_EQ(server->requestCount(), 1);
    EXPECT_EQ(server->lastRequest().path, archivePath("zh"));
    EXPECT_FALSE(inProgress.value());
    EXPECT_TRUE(shownCalls.contains(false));
    // All went well: the restart notice follows.
    auto *notice = qobject_cast<ConfirmDialog *>(layer().topContent());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->titleLabel()->text(), "需要重启应用");
    EXPECT_EQ(notice->messageLabel()->text(), "离线语音包已安装完成，为确保生效，请重启应用。");
}

TEST_F(DownloadDialog, ProgressLineFollowsTheService)
{
    open();
    SherpaDownloadDialog *d = dialog();
    ASSERT_NE(d, nullptr);
    inProgress.set(true);
    service->downloading.set(true);
    service->currentKey.set("zh");
    // The label shows whole percent and the bar counts thousandths: 0.424 becomes 42% and 424.
    service->downloadProgress.set(0.424);
    testsupport::spinEvents(0);
    EXPECT_EQ(d->progressLabel()->text(), "正在下载（中文）42%");
    EXPECT_FALSE(d->progressLabel()->isHidden());
    EXPECT_EQ(d->progressBar()->value(), 424);
    EXPECT_EQ(d->downloadButton()->text(), "下载中…");
    EXPECT_FALSE(d->downloadButton()->isEnabled());
    EXPECT_FALSE(d->laterButton()->isEnabled());

    service->downloading.set(false);
    service->extracting.set(true);
    // A fraction above one is capped, so 1.5 reads 100%.
    service->extractionProgress.set(1.5);
    service->currentKey.set("ru");
    testsupport::spinEvents(0);
    EXPECT_EQ(d->progressLabel()->text(), "正在解压（俄语）100%");

    service->extracting.set(false);
    inProgress.set(false);
    testsupport::spinEvents(0);
    EXPECT_TRUE(d->progressLabel()->isHidden());
    EXPECT_TRUE(d->downloadButton()->isEnabled());
    EXPECT_EQ(d->downloadButton()->text(), "开始下载");
}

TEST_F(DownloadDialog, FailedDownloadClosesWithoutNoticeButOthersGoOn)
{
    // Neither voice is installed, so both are fetched; this one fails while "zh" succeeds.
    server->on("GET", archivePath("ru"), testsupport::Response::text(500, "down"));
    serveArchive("zh", modelArchive("voice"));
    recordEngines();
    open();
    ASSERT_NE(dialog(), nullptr);
    dialog()->downloadButton()->click();
    ASSERT_TRUE(waitUntil([this] { return !layer().hasOpen() && server->requestCount() == 2 && !inProgress.value(); }, 10000));
    // Gives a late notice the chance to appear before the layer is checked to be empty.
    testsupport::spinEvents(20);
    EXPECT_FALSE(layer().hasOpen());
    EXPECT_TRUE(hasOk("zh"));
    EXPECT_FALSE(hasOk("ru"));
    EXPECT_EQ(shownCalls.last(), false);
}

TEST_F(DownloadDialog, TapOutsideDuringDownloadKeepsDownloading)
{
    serveArchive("ru", modelArchive("voice"));
    // The delay keeps "zh" unfinished when "ru" is done, so the dismissal below lands in
    // mid-download.
    server->on("GET", archivePath("zh"), testsupport::Response::text(modelArchive("voice")).withDelay(400));
    recordEngines();
    open();
    dialog()->downloadButton()->click();
    ASSERT_TRUE(waitUntil([this] { return inProgress.value() && hasOk("ru"); }, 10000));
    ASSERT_TRUE(layer().dismissTop());
    testsupport::spinEvents(0);
    EXPECT_FALSE(inProgress.value());
    EXPECT_EQ(shownCalls, QList<bool>({false}));
    // The dismissal emptied the layer, so an open overlay here is a new one: the notice comes even
    // though the dialog is gone.
    ASSERT_TRUE(waitUntil([this] { return hasOk("zh") && layer().hasOpen(); }, 10000));
    EXPECT_NE(qobject_cast<ConfirmDialog *>(layer().topContent()), nullptr);
}

TEST_F(DownloadDialog, LaterClosesAndAllReadyJustCloses)
{
    open();
    ASSERT_NE(dialog(), nullptr);
    dialog()->laterButton()->click();
    // Checked with no event turn after the click: the callback runs at once, while the overlay may
    // need further turns to leave.
    EXPECT_EQ(shownCalls, QList<bool>({false}));
    ASSERT_TRUE(waitUntil([this] { return !layer().hasOpen(); }));

    installLocally("ru");
    installLocally("zh");
    // Cleared so that the final check speaks for the second dialog only.
    shownCalls.clear();
    open();
    ASSERT_NE(dialog(), nullptr);
    const QList<QLabel *> labels = dialog()->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](QLabel *l) { return l->text().startsWith("所有离线语音包均已就绪。\n\n"); }));
    dialog()->downloadButton()->click();
    ASSERT_TRUE(waitUntil([this] { return !layer().hasOpen(); }));
    // Covers both halves: neither "later" nor confirming with nothing missing contacts the server.
    EXPECT_EQ(server->requestCount(), 0);
    EXPECT_TRUE(shownCalls.contains(false));
}

TEST_F(DownloadDialog, ChoosingAMissingVariantOffersIt)
{
    serveArchive("ru_ruslan", modelArchive("voice"));
    server->on("GET", archivePath("ru_ruslan"), testsupport::Response::text(modelArchive("voice")).withDelay(300));
    recordEngines();
    // No open() here: choosing a variant that is not installed brings up the offer by itself.
    service->setRuModelVariant("ruslan");
    ASSERT_TRUE(waitUntil([this] { return dialog() != nullptr; }));
    SherpaDownloadDialog *d = dialog();
    const QList<QLabel *> labels = d->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel *l) {
        return l->text().startsWith("需要下载备用模型（ru_ruslan）后才能使用：俄语\n\n离线语音优势：");
    }));
    d->downloadButton()->click();
    ASSERT_TRUE(waitUntil([d] { return d->progressLabel()->text().startsWith("正在下载（俄语）"); }));
    EXPECT_FALSE(d->downloadButton()->isEnabled());
    ASSERT_TRUE(waitUntil([this] { return !layer().hasOpen(); }, 10000));
    EXPECT_TRUE(hasOk("ru_ruslan"));

    // An installed variant is not offered again.
    service->setRuModelVariant("irina");
    // Switching away first makes this a real change of variant, not a repeat of the current one.
    service->setRuModelVariant("ruslan");
    testsupport::spinEvents(50);
    EXPECT_FALSE(layer().hasOpen());
}

TEST_F(DownloadDialog, RendersInLightAndDark)
{
    for (bool dark : {false, true}) {
        SherpaDownloadDialog d(SherpaDownloadDialog::Mode::defaults, SherpaDownloadDialog::bodyText({"ru", "zh"}), {},
                               service.get(), &inProgress, dark);
        service->downloading.set(true);
        service->currentKey.set("ru");
        service->downloadProgress.set(0.37);
        inProgress.set(true);
        testsupport::spinEvents(0);
        d.adjustSize();
        QPixmap shot(d.size());
        shot.fill(dark ? QColor::fromRgba(0xFF0F172A) : QColor::fromRgba(0xFFF8FAFC));
        // Without DrawWindowBackground the page colour filled in above stays wherever the dialog
        // paints nothing.
        d.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        const QString path = testenv::artefactDir("tts") + (dark ? "/sherpa_download_dialog_dark.png" : "/sherpa_download_dialog_light.png");
        ASSERT_TRUE(testenv::savePng(shot, path));
        EXPECT_GT(d.height(), 300);
        // The card itself is painted in the mode's colour.
        const QColor centre = shot.toImage().pixelColor(8, d.height() / 2);
        // Lightness runs from 0 to 255, so the sample near the left edge must fall in the upper
        // half for light and the lower half for dark.
        EXPECT_EQ(centre.lightness() > 128, !dark);
        // The service and flag outlive this dialog, so they are reset for the next pass to start
        // idle.
        service->downloading.set(false);
        inProgress.set(false);
    }
}
