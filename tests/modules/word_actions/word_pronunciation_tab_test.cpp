/*
 * Drives the pronunciation tab, its row and button widgets and the recording dialog as a user
 * would, and checks them against the controller, the scripted server answers and the fixture's
 * playback and recorder backends. A typical test signs in if it needs to, scripts the answers,
 * shows the tab, waits for the controller's lists to fill, lets the widgets settle and then reads
 * them. The answers have to be in place before the tab is shown, because showing it starts the
 * loading. The waits watch the controller and not the widgets, so a settle goes between a change
 * of state and a look at the screen. Two plain tests at the top need no application, and the last
 * one follows an animation by sampling colours.
 */
#include "pronunciation_fixture.h"

#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "modules/word_actions/pronunciation_recording_dialog.h"
#include "modules/word_actions/pronunciation_views.h"
#include "modules/word_actions/word_pronunciation_tab.h"
#include "support/frozen_animation_clock.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

namespace {

using pronunciationtest::envelope;
using pronunciationtest::kWordA;
using pronunciationtest::kWordB;
using pronunciationtest::record;
using pronunciationtest::records;
using pronunciationtest::Response;

// Adds to the controller fixture what the widget tests share: a tab placed in the test window, its
// rows, a short run of the event loop and the top content of the modal layer.
class WordPronunciationTabTest : public pronunciationtest::ControllerFixture {
protected:
    // Creates the tab as a child of the test window and raises it over its siblings. The height
    // matters to callers: a low tab keeps the end of a long list out of view.
    WordPronunciationTab *showTab(const QString &wordId = kWordA, int height = 520)
    {
        auto *tab = new WordPronunciationTab(wordId, QStringLiteral("здравствуйте"), window.get());
        tab->setGeometry(10, 80, 400, height);
        tab->show();
        tab->raise();
        // The guarded pointer turns null if the tab is destroyed earlier, by the test itself or
        // with its parent window, and deleting null does nothing. A raw pointer would be deleted
        // twice.
        atTearDown([tab = QPointer<WordPronunciationTab>(tab)] { delete tab.data(); });
        return tab;
    }
    // Searches the widget tree anew at each call, so the result matches the list as it is now.
    // Callers index it in list order and should call again after a change instead of keeping old
    // row pointers.
    QList<PronunciationItemWidget *> rows(WordPronunciationTab *tab) const
    {
        return tab->content()->findChildren<PronunciationItemWidget *>();
    }
    // Lets queued signals, layouts and repaints run. Without it a test could read widgets that
    // still show the state from before the controller changed.
    void settle() { testsupport::spinEvents(30); }
    // Callers cast the result with qobject_cast, which gives null when something other than the
    // expected dialog is on top.
    QWidget *top() const { return window->modalLayer()->topContent(); }
};

TEST(PronunciationViewsTest, CountBadgesAndWaveformBars)
{
    // The cases sit on both sides of the cap: 99 is still written out, 100 becomes "99+", and zero
    // gives an empty text, so no badge shows "0".
    const struct {
        int count;
        const char *text;
    } badges[] = { { 0, "" }, { 1, "1" }, { 99, "99" }, { 100, "99+" }, { 2500, "99+" } };
    for (const auto &b : badges)
        EXPECT_EQ(PronunciationTabBar::countText(b.count), QString::fromUtf8(b.text)) << b.count;
    // 20 bars in 100 px make 5 px for one bar. A width of 4 px has no room for a bar, so the
    // answer is 0 and not a minimum of one.
    EXPECT_EQ(PronunciationItemWidget::waveformBarCount(100), 20);
    EXPECT_EQ(PronunciationItemWidget::waveformBarCount(4), 0);
    EXPECT_EQ(PronunciationItemWidget::waveformBarCount(0), 0);
    // Minutes are not carried over into hours: 65 s is 1 min 5 s, "01:05", while 3600 s stays
    // "60:00".
    const struct {
        qint64 seconds;
        const char *text;
    } clocks[] = { { 0, "00:00" }, { 7, "00:07" }, { 65, "01:05" }, { 3600, "60:00" } };
    for (const auto &c : clocks)
        EXPECT_EQ(PronunciationRecordingDialog::formatDuration(c.seconds), QString::fromUtf8(c.text));
}

// The bars of a frame lie between 16.8 and 28 px and are painted only at 90 % / 50 % of the colour.
TEST(PronunciationViewsTest, WaveformFramePaintsItsBarsInTheBox)
{
    for (bool playing : { false, true }) {
        QImage image(100, 40, QImage::Format_ARGB32);
        // Starting from full transparency means that a pixel with any alpha at all was painted by
        // the waveform.
        image.fill(Qt::transparent);
        QPainter p(&image);
        PronunciationItemWidget::paintWaveform(p, QRectF(0, 0, 100, 40), playing, 0.25, QColor(0, 0, 0));
        p.end();
        int columns = 0;
        int minTop = 40;
        int maxAlpha = 0;
        // Counts a column once however many of its pixels are painted, and keeps the highest
        // painted row and the strongest alpha of the whole image.
        for (int x = 0; x < 100; ++x) {
            bool any = false;
            for (int y = 0; y < 40; ++y) {
                const int a = qAlpha(image.pixel(x, y));
                if (a > 0) {
                    any = true;
                    minTop = std::min(minTop, y);
                    maxAlpha = std::max(maxAlpha, a);
                }
            }
            columns += any;
        }
        // 20 bars that touch three or four columns each give 60 to 80 columns. A solid block would
        // give 100, and missing bars would fall below 60.
        EXPECT_GE(columns, 20 * 3) << playing;
        EXPECT_LE(columns, 20 * 4) << playing;
        EXPECT_GE(minTop, 5) << playing; // (40 - 28) / 2 = 6, antialiasing aside
        // 90 % of 255 is 229.5 and 50 % is 127.5, hence 230 for a playing row and 128 for one at
        // rest. The margin of 3 absorbs rounding.
        EXPECT_NEAR(maxAlpha, playing ? 230 : 128, 3) << playing;
    }
}

TEST_F(WordPronunciationTabTest, SignedOutOwnTabAsksToSignInWhileAllUsersStillList)
{
    // The first array answers the list of all users, the second the user's own list. Nobody is
    // signed in here.
    answerLists(Json::array({ record(1), record(2) }), Json::array());
    WordPronunciationTab *tab = showTab();
    WordPronunciationController &c = controller();
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.allPronunciations.size() == 2; }));
    settle();
    EXPECT_EQ(tab->contentState(), QStringLiteral("list"));
    EXPECT_EQ(rows(tab).size(), 2);
    // The first label carries the count of the loaded list. The second has no number, as no own
    // recordings were loaded.
    EXPECT_EQ(tab->tabBar()->buttonText(0), QStringLiteral("用户发音 2"));
    EXPECT_EQ(tab->tabBar()->buttonText(1), QStringLiteral("我的发音"));
    tab->tabBar()->tapButton(1);
    settle();
    EXPECT_EQ(tab->contentState(), QStringLiteral("login"));
    // The login prompt has to come from the signed-out state itself: no request for the own list
    // may go out to find that out.
    EXPECT_EQ(count(WordPronunciationApi::myQueryPath), 0);
    auto *prompt = tab->content()->findChild<PronunciationLoginPrompt *>();
    ASSERT_NE(prompt, nullptr);
    prompt->tapLogin();
    ASSERT_TRUE(testsupport::waitUntil([] { return nav().currentRoute() == QStringLiteral("/login"); }));
}

TEST_F(WordPronunciationTabTest, EmptyListsAndTheUploadButton)
{
    // Signing in comes before the tab is shown, so that the own list is loaded as well. Otherwise
    // the wait for both lists below would time out.
    signInAs("u1");
    answerLists(Json::array(), Json::array());
    WordPronunciationTab *tab = showTab();
    WordPronunciationController &c = controller();
    // With empty answers the list sizes are 0 before and after loading, so the test has to wait
    // for the loaded flags instead.
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.hasLoadedAll() && c.hasLoadedMine(); }));
    settle();
    auto *empty = tab->content()->findChild<PronunciationEmptyState *>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->title(), QStringLiteral("暂无发音"));
    EXPECT_EQ(empty->subtitle(), QStringLiteral("还没有人分享发音，快来抢沙发！"));
    // The record button belongs to the own tab. The empty list of all users must not offer it,
    // although its text invites the user to share.
    EXPECT_EQ(tab->content()->findChild<PronunciationUploadButton *>(), nullptr);
    tab->tabBar()->tapButton(1);
    settle();
    empty = tab->content()->findChild<PronunciationEmptyState *>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->title(), QStringLiteral("暂无我的发音"));
    auto *button = tab->content()->findChild<PronunciationUploadButton *>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("录制发音"));

    // While an upload runs the button says so and ignores taps.
    c.isUploading.set(true);
    settle();
    // The button is looked up again after the state change, because the earlier pointer may belong
    // to a widget that has been replaced.
    button = tab->content()->findChild<PronunciationUploadButton *>();
    EXPECT_EQ(button->text(), QStringLiteral("上传中..."));
    button->tap();
    settle();
    // The settle above gives a wrongly opened dialog the time to appear, so that this check means
    // something.
    EXPECT_FALSE(window->modalLayer()->hasOpen());
    c.isUploading.set(false);
    settle();
    // The same tap works again as soon as the flag is cleared, which shows that the flag alone
    // held it back.
    tab->content()->findChild<PronunciationUploadButton *>()->tap();
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->modalLayer()->hasOpen(); }));
    auto *dialog = qobject_cast<PronunciationRecordingDialog *>(top());
    ASSERT_NE(dialog, nullptr);
    // The dialog gets its word from the tab, which showTab() created with this text.
    EXPECT_EQ(dialog->word(), QStringLiteral("здравствуйте"));
    EXPECT_EQ(dialog->state(), PronunciationRecordingDialog::State::idle);
}

TEST_F(WordPronunciationTabTest, RowsShowNamesBadgesTimesAndTheTrailingRow)
{
    signInAs("u1");
    // 20 records make a full first page, which leaves the trailing row in place for more. The
    // second answer has three records, and such a short page ends the list.
    Json all = records(1, 20);
    // Record 1 becomes the signed-in user's own, so its row carries the badge in the list of all
    // users too.
    all[0]["userId"] = "u1";
    all[0]["isMine"] = true;
    // An empty nickname counts as missing, and the row falls back to the username "ivan".
    all[1]["nickname"] = "";
    all[1]["username"] = "ivan";
    // Keys that are absent and a nickname that is null must not break the parsing. The row then
    // shows the anonymous name, a duration of 0 and an empty time.
    all[2].erase("duration");
    all[2].erase("uploadTime");
    all[2]["nickname"] = nullptr;
    // The answers are given in turn, one to each request, so the second page differs from the
    // first.
    server->onSequence("POST", WordPronunciationApi::wordQueryPath,
        { Response::json(envelope(all)), Response::json(envelope(records(21, 3))) });
    server->on("POST", WordPronunciationApi::myQueryPath, Response::json(envelope(Json::array({ record(1, "u1") }))));
    // At 300 px the 20 rows do not fit, so the end of the list starts out of view. In a tab tall
    // enough for all of them the next page would load at once and the request count below would be
    // 2.
    WordPronunciationTab *tab = showTab(kWordA, 300);
    WordPronunciationController &c = controller();
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.allPronunciations.size() == 20; }));
    settle();
    QList<PronunciationItemWidget *> shown = rows(tab);
    ASSERT_EQ(shown.size(), 20);
    EXPECT_TRUE(shown[0]->hasMineBadge());
    EXPECT_FALSE(shown[0]->hasMoreButton()); // the community list has no more-actions button
    EXPECT_EQ(shown[1]->nameText(), QStringLiteral("ivan"));
    EXPECT_EQ(shown[2]->nameText(), QStringLiteral("匿名用户"));
    EXPECT_EQ(shown[2]->durationText(), QStringLiteral("0\""));
    EXPECT_EQ(shown[2]->timeText(), QString());
    EXPECT_EQ(shown[3]->timeText(), QStringLiteral("12-01 08:30"));
    EXPECT_EQ(shown[3]->durationText(), QStringLiteral("3\""));
    EXPECT_TRUE(tab->hasTrailingRow());
    // The next page comes only when the end of the list is in view.
    EXPECT_EQ(count(WordPronunciationApi::wordQueryPath), 1);
    // A scroll area puts its content in a viewport widget, so the area itself is two parents up
    // from the content.
    auto *area = qobject_cast<QAbstractScrollArea *>(tab->content()->parentWidget()->parentWidget());
    ASSERT_NE(area, nullptr);
    // Jumping to the maximum brings the trailing row into view, which is what asks for the next
    // page. 20 and 3 records then make 23.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.allPronunciations.size() == 23; }));
    settle();
    EXPECT_FALSE(tab->hasTrailingRow());

    tab->tabBar()->tapButton(1);
    settle();
    shown = rows(tab);
    ASSERT_EQ(shown.size(), 1);
    // In the own list the row has the more-actions button and a fixed name for the user in place
    // of the nickname.
    EXPECT_TRUE(shown[0]->hasMoreButton());
    EXPECT_EQ(shown[0]->nameText(), QStringLiteral("我自己"));
}

TEST_F(WordPronunciationTabTest, PlayingRowMovesItsWaveformUntilPlaybackEnds)
{
    answerLists(Json::array({ record(1), record(2) }), Json::array());
    // Filler bytes are enough here, since the test looks at whether the backend was given
    // something to play and not at the sound.
    server->on("GET", QStringLiteral("/audio/2.m4a"), Response::json(QByteArray(4096, 'b')));
    WordPronunciationTab *tab = showTab();
    WordPronunciationController &c = controller();
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.allPronunciations.size() == 2; }));
    settle();
    // Index 1 is the row of record 2, the one whose audio path was scripted above.
    rows(tab)[1]->tapPlayBar();
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return !backend().played().isEmpty(); }));
    settle();
    EXPECT_EQ(c.playingPronunciationId.value(), 2);
    // The other row is checked too: the playing id must mark one row and not the whole list.
    EXPECT_FALSE(rows(tab)[0]->isPlaying());
    EXPECT_TRUE(rows(tab)[1]->isPlaying());
    EXPECT_TRUE(rows(tab)[1]->waveformMoving());
    backend().finish();
    // The end of the clip has to travel from the backend through the controller to the row. The
    // clock moves on 150 ms before the row is read, so anything waiting on it can run.
    advance(150);
    settle();
    EXPECT_FALSE(rows(tab)[1]->isPlaying());
    EXPECT_FALSE(rows(tab)[1]->waveformMoving());
}

TEST_F(WordPronunciationTabTest, DeleteAsksFirstAndATapOutsideDeletesNothing)
{
    signInAs("u1");
    // The own list holds ids 5 and 6, so the first row below is id 5.
    answerLists(Json::array(), Json::array({ record(5, "u1"), record(6, "u1") }));
    server->on("POST", WordPronunciationApi::deletePath, Response::json(envelope("ok")));
    WordPronunciationTab *tab = showTab();
    WordPronunciationController &c = controller();
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.myPronunciations.size() == 2; }));
    // Switches through the controller and not by a tap, so the tab widget has to follow a change
    // it did not start.
    c.switchTab(1);
    settle();
    rows(tab)[0]->tapMore();
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->modalLayer()->hasOpen(); }));
    // Closes the question without an answer, as a tap beside it would. The request count must
    // still be 0 afterwards.
    window->modalLayer()->dismissTop();
    settle();
    EXPECT_EQ(count(WordPronunciationApi::deletePath), 0);

    // Nothing was deleted, so the first row is still id 5 and the question can be opened again.
    rows(tab)[0]->tapMore();
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->modalLayer()->hasOpen(); }));
    auto *confirm = top()->findChild<QAbstractButton *>(QStringLiteral("confirmButton"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->text(), QStringLiteral("删除"));
    confirm->click();
    // The row goes once the server has accepted the deletion, so the shorter list also means that
    // the request recorded below has been sent.
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.myPronunciations.size() == 1; }));
    settle();
    EXPECT_EQ(rows(tab).size(), 1);
    EXPECT_EQ(rows(tab)[0]->pronunciation().id, 6);
    // The body carries the id of the tapped row and nothing else.
    EXPECT_EQ(pronunciationtest::bodyOf(server->requests("POST", WordPronunciationApi::deletePath)[0]),
        Json::parse(R"({"pronunciationId":5})"));
}

TEST_F(WordPronunciationTabTest, AnotherWordIdReloadsAndTheSameDoesNot)
{
    answerLists(Json::array({ record(1) }), Json::array());
    WordPronunciationTab *tab = showTab();
    WordPronunciationController &c = controller();
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.hasLoadedAll(); }));
    // The word id is the one already loaded, so no second request may go out and the count stays
    // at 1.
    tab->setWord(kWordA, QStringLiteral("здравствуйте"));
    settle();
    EXPECT_EQ(count(WordPronunciationApi::wordQueryPath), 1);
    tab->setWord(kWordB, QStringLiteral("спасибо"));
    // The new id brings exactly one more request for the list, from 1 to 2.
    ASSERT_TRUE(testsupport::waitUntil([&] { return count(WordPronunciationApi::wordQueryPath) == 2; }));
    EXPECT_EQ(c.currentWordId(), kWordB);
}

TEST_F(WordPronunciationTabTest, ClosingTheDialogWhileRecordingDropsTheRecording)
{
    signInAs("u1");
    answerLists(Json::array(), Json::array());
    WordPronunciationController &c = controller();
    // No tab is shown in this test, so the controller has to be given its word by hand before the
    // dialog can record for it.
    runTask(c.initWordPronunciations(kWordA));
    // The task of open() is left running, because the test has to go on and work the dialog while
    // it is on screen.
    fw::fireAndForget(PronunciationRecordingDialog::open(false, QStringLiteral("дом")), QStringLiteral("test"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->modalLayer()->hasOpen(); }));
    auto *dialog = qobject_cast<PronunciationRecordingDialog *>(top());
    ASSERT_NE(dialog, nullptr);
    dialog->tapMicrophone();
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.isRecording.value(); }));
    settle();
    EXPECT_EQ(dialog->state(), PronunciationRecordingDialog::State::recording);
    // 65000 ms are 1 min 5 s, which the dialog has to show as "01:05".
    advance(65000);
    settle();
    EXPECT_EQ(dialog->clockText(), QStringLiteral("01:05"));
    // The path is copied while a recording runs and the optional holds a value. The check after
    // the close needs it when the controller may have let go of it.
    const QString path = *c.recordingPath.value();
    // The recorder is told to produce a file, so its absence at the end comes from the clean-up
    // and not from a recorder that left nothing.
    recorder().produceFile = true;
    {
        // The inner block closes the file before the dialog is closed, because some platforms
        // refuse to remove a file that is still open.
        QFile partial(path); // what a real recorder leaves while recording
        ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    }
    dialog->tapClose();
    // The dialog may vanish before the recorder has stopped, so both are awaited before the file
    // is looked for.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !window->modalLayer()->hasOpen() && !c.isRecording.value(); }));
    settle();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(count(WordPronunciationApi::uploadPath), 0);

    // Closed when idle: nothing changes in the controller.
    fw::fireAndForget(PronunciationRecordingDialog::open(false, QStringLiteral("дом")), QStringLiteral("test"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->modalLayer()->hasOpen(); }));
    window->modalLayer()->dismissTop();
    settle();
    EXPECT_FALSE(c.isRecording.value());
    // The one start belongs to the first dialog. Opening and dismissing the second must not start
    // another.
    EXPECT_EQ(recorder().startedPaths.size(), 1);
}

TEST_F(WordPronunciationTabTest, FinishWithoutAFileClosesAfterTheToast)
{
    signInAs("u1");
    answerLists(Json::array(), Json::array());
    WordPronunciationController &c = controller();
    runTask(c.initWordPronunciations(kWordA));
    fw::fireAndForget(PronunciationRecordingDialog::open(false, QStringLiteral("дом")), QStringLiteral("test"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->modalLayer()->hasOpen(); }));
    auto *dialog = qobject_cast<PronunciationRecordingDialog *>(top());
    dialog->tapMicrophone();
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.isRecording.value(); }));
    // The flag has to be set before the tap on finish, which stops the recorder and looks for its
    // file.
    recorder().produceFile = false;
    dialog->tapFinish();
    // The dialog must not stay open on a recording that does not exist. It closes, and the toast
    // tells the user why.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !window->modalLayer()->hasOpen(); }));
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("录音失败，未生成文件")));
}

// Every state of the views, light and dark, for a look.
TEST_F(WordPronunciationTabTest, Screenshots)
{
    // The four rows show different cases side by side: Cyrillic and Chinese nicknames, a two-digit
    // duration, a fallback to the username and a row of the user's own.
    Json all = records(1, 4);
    all[0]["nickname"] = "Маша";
    all[1]["nickname"] = "王小明";
    all[1]["duration"] = 12;
    all[2]["nickname"] = "";
    all[2]["username"] = "ivan_petrov";
    all[3]["userId"] = "u1";
    all[3]["isMine"] = true;
    // One handler serves both words: the second gets an empty list at once, the first gets the
    // four rows after a delay of 400, which leaves time to catch the loading state.
    server->onHandler("POST", WordPronunciationApi::wordQueryPath, [all](const testsupport::Request &r) {
        const bool empty = pronunciationtest::bodyOf(r).value("wordId", "") == kWordB.toStdString();
        return Response::json(envelope(empty ? Json::array() : all)).withDelay(empty ? 0 : 400);
    });
    server->on("POST", WordPronunciationApi::myQueryPath, Response::json(envelope(Json::array({ record(4, "u1") }))));
    for (bool dark : { false, true }) {
        setDark(dark);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Each theme starts with a fresh controller. A reused one would still hold the loaded
        // lists, and the loading view would not appear again.
        fw::Container::instance().remove<WordPronunciationController>({}, true);
        WordPronunciationBinding::dependencies();
        // The light pass ends signed in, while the login picture of the dark pass needs a
        // signed-out user.
        if (dark)
            signOut();
        WordPronunciationTab *tab = showTab(kWordA, 560);
        WordPronunciationController &c = controller();
        ASSERT_TRUE(testsupport::waitUntil([&] { return tab->contentState() == QStringLiteral("loading"); }));
        screenshot(QStringLiteral("word_actions"), QStringLiteral("pronunciation_loading_") + theme, tab);
        ASSERT_TRUE(testsupport::waitUntil([&] { return tab->contentState() == QStringLiteral("list"); }));
        settle();
        screenshot(QStringLiteral("word_actions"), QStringLiteral("pronunciation_list_") + theme, tab);
        // Sets the playing id directly, so the row looks as it does in playback without any audio
        // being fetched.
        c.playingPronunciationId.set(2);
        testsupport::spinEvents(200);
        screenshot(QStringLiteral("word_actions"), QStringLiteral("pronunciation_playing_") + theme, tab);
        c.playingPronunciationId.set(std::nullopt);
        c.switchTab(1);
        settle();
        screenshot(QStringLiteral("word_actions"), QStringLiteral("pronunciation_login_") + theme, tab);
        // Signing in while the own tab is open has to load its list without another tap. The wait
        // for one record relies on that.
        signInAs("u1");
        ASSERT_TRUE(testsupport::waitUntil([&] { return c.myPronunciations.size() == 1; }));
        settle();
        screenshot(QStringLiteral("word_actions"), QStringLiteral("pronunciation_mine_") + theme, tab);
        // The flag is set by hand and no upload runs, so the picture does not depend on timing.
        c.isUploading.set(true);
        settle();
        screenshot(QStringLiteral("word_actions"), QStringLiteral("pronunciation_mine_uploading_") + theme, tab);
        c.isUploading.set(false);
        tab->setWord(kWordB, QStringLiteral("спасибо"));
        c.switchTab(0);
        ASSERT_TRUE(testsupport::waitUntil([&] { return tab->contentState() == QStringLiteral("empty"); }));
        settle();
        screenshot(QStringLiteral("word_actions"), QStringLiteral("pronunciation_empty_") + theme, tab);

        tab->hide(); // a child of the window, it would cover the dialog layer
        fw::fireAndForget(
            PronunciationRecordingDialog::open(dark, QStringLiteral("здравствуйте")), QStringLiteral("test"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return window->modalLayer()->hasOpen(); }));
        settle();
        screenshot(QStringLiteral("word_actions"), QStringLiteral("recording_dialog_idle_") + theme);
        auto *dialog = qobject_cast<PronunciationRecordingDialog *>(top());
        dialog->tapMicrophone();
        ASSERT_TRUE(testsupport::waitUntil([&] { return c.isRecording.value(); }));
        // Seven seconds of recording give the dialog's clock something other than zero to show.
        advance(7000);
        testsupport::spinEvents(300);
        screenshot(QStringLiteral("word_actions"), QStringLiteral("recording_dialog_recording_") + theme);
        // Ends the recording but leaves the dialog open, so that the upload state can be set on it
        // next.
        runTask(c.cancelRecording());
        c.isUploading.set(true);
        c.uploadProgress.set(0.45);
        settle();
        screenshot(QStringLiteral("word_actions"), QStringLiteral("recording_dialog_uploading_") + theme);
        c.isUploading.set(false);
        c.uploadProgress.set(0);
        window->modalLayer()->dismissAll();
        tab->show();
        tab->raise();
        settle();

        // A failed upload: the error toast over the tab.
        takeToastsFromWindow(false);
        clock->clock.advance(6000);
        // This test writes no clip and scripts no upload answer, so the task ends in the error
        // toast that the picture is about.
        runTask(c.uploadAudioFile(home + QStringLiteral("/clip.flac"), 2));
        settle();
        screenshot(QStringLiteral("word_actions"), QStringLiteral("pronunciation_upload_error_") + theme);
        window->modalLayer()->dismissAll();
        // The tab goes before the next theme builds its own. The guarded pointer in the teardown
        // is then null, and nothing is deleted twice.
        delete tab;
        settle();
    }
}

} // namespace

namespace {

// The selected tab's box moves over 200 ms, slow at its ends: halfway both tabs show part of it.
TEST_F(WordPronunciationTabTest, TheTabBoxMovesOverTwoHundredMilliseconds)
{
    WordPronunciationTab *tab = showTab();
    settle();
    auto *bar = tab->findChild<PronunciationTabBar *>();
    ASSERT_NE(bar, nullptr);
    // Inside each half's box, between its label and the middle of the bar.
    const auto at = [bar](int index) {
        const int x = bar->width() / 2 + (index == 0 ? -20 : 20);
        return bar->grab().toImage().pixelColor(x, bar->height() / 2);
    };
    // Taken at rest, with the first tab selected, these two colours are the ends of the scale that
    // shown() measures on.
    const QColor selected = at(0);
    const QColor plain = at(1);
    // Equal colours would make the divisor in shown() zero.
    ASSERT_NE(selected, plain);
    // Gives the share of the way from the plain to the selected colour, summed over red, green and
    // blue: 0 is plain, 1 is selected, and a colour halfway between gives 0.5.
    const auto shown = [&](int index) {
        const QColor now = at(index);
        const auto sum = [](const QColor &a, const QColor &b) {
            return a.redF() - b.redF() + a.greenF() - b.greenF() + a.blueF() - b.blueF();
        };
        return sum(now, plain) / sum(selected, plain);
    };

    // Created after the colours at rest were read and before the tab changes, so the whole
    // movement runs on the steps below.
    testsupport::SteppedAnimationClock animations;
    controller().currentTab.set(1);
    testsupport::spinEvents(5);
    // The steps add up to 40, 100 and 220 ms. At 40 of 200 ms an even movement would have reached
    // 0.2, so a smaller value shows the slow start.
    animations.step(40);
    EXPECT_LT(shown(1), 0.2) << "eases in";
    animations.step(60);
    EXPECT_GT(shown(1), 0.3);
    EXPECT_LT(shown(1), 0.7);
    EXPECT_GT(shown(0), 0.3);
    EXPECT_LT(shown(0), 0.7);
    // 220 ms lie past the end of the movement, so both boxes are at rest again.
    animations.step(120);
    // The gradient runs across the bar, so the far box ends a little off the first's colour.
    EXPECT_GT(shown(1), 0.9);
    EXPECT_NEAR(shown(0), 0.0, 0.02);
}

} // namespace
