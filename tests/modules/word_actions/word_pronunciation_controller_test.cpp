/*
 * Exercises WordPronunciationController against a scripted server, a fake recorder, a settable
 * microphone permission, a fake audio backend and a clock the tests move by hand. The usual path
 * is to sign in, script the server's answers, open a word with initWordPronunciations, then act
 * and compare the controller's observable values, the toasts and the number of requests per path.
 * The word comes first because recording and uploading are refused until one is open. Request
 * counts tell a cached answer from a fetched one, and a test that wants the cache opens another
 * word and comes back, since reopening the current word asks nothing.
 */
#include "pronunciation_fixture.h"

#include <QFile>
#include <QFileInfo>

namespace {

using pronunciationtest::envelope;
using pronunciationtest::kWordA;
using pronunciationtest::kWordB;
using pronunciationtest::record;
using pronunciationtest::records;
using pronunciationtest::Response;
using Status = fw::MicrophonePermission::Status;

// Adds nothing to the fixture. TEST_F takes the suite name from a class, so the derived type gives
// these tests a suite of their own.
class WordPronunciationControllerTest : public pronunciationtest::ControllerFixture { };

TEST_F(WordPronunciationControllerTest, InitLoadsBothListsAndMapsOwnRecordsToTheUser)
{
    signInAs("u1", "Маша");
    // The first array answers the all-users list and the second the user's own list. Record 7
    // carries another user id and an old name on purpose: whatever arrives in the own list is
    // expected to take the signed-in user's name and avatar.
    answerLists(Json::array({ record(1, "u1", ""), record(2, "u2", "Ivan") }), Json::array({ record(7, "x", "old") }));
    WordPronunciationController &c = controller();
    runTask(c.initWordPronunciations(kWordA));
    EXPECT_EQ(idsOf(c.allPronunciations.value()), (QList<qint64>{ 1, 2 }));
    ASSERT_EQ(c.myPronunciations.size(), 1);
    const WordPronunciationModel mine = c.myPronunciations.value().first();
    EXPECT_EQ(mine.nickname, QStringLiteral("Маша"));
    EXPECT_EQ(mine.username, QStringLiteral("Маша"));
    EXPECT_EQ(mine.avatar, QStringLiteral("https://cdn.example/me.png"));
    EXPECT_EQ(mine.isMine, true);
    // The user's own record in the all-users list takes the user's name; others stay as sent.
    EXPECT_EQ(c.allPronunciations.value()[0].nickname, QStringLiteral("Маша"));
    // In the all-users list the name is replaced but the optional isMine stays unset, so an empty
    // value there does not mean that the record belongs to someone else.
    EXPECT_FALSE((c.allPronunciations.value()[0].isMine).has_value());
    EXPECT_EQ(c.allPronunciations.value()[1].nickname, QStringLiteral("Ivan"));
    EXPECT_TRUE(c.hasLoadedAll());
    EXPECT_TRUE(c.hasLoadedMine());
    // Two records do not fill a page of 20, so the list is known to be complete after its first
    // request.
    EXPECT_FALSE(c.hasMoreAll.value());
    EXPECT_FALSE(c.isLoading.value());
    EXPECT_EQ(c.lastInitWordId(), kWordA);

    // The same word again: nothing is asked.
    const int before = server->requestCount();
    runTask(c.initWordPronunciations(kWordA));
    EXPECT_EQ(server->requestCount(), before);
    // A null word id must return before any request goes out.
    runTask(c.initWordPronunciations(QString()));
    EXPECT_EQ(server->requestCount(), before);
}

// Follows one cached word across its lifetime. A is read from the cache 1000 ms before expiry, and
// again 2000 ms later, when it is 1000 ms too old. The third request shows that the read in
// between did not renew the entry's age.
TEST_F(WordPronunciationControllerTest, CachedListsServeAWordForFiveMinutes)
{
    signInAs("u1");
    answerLists(Json::array({ record(1) }), Json::array({ record(2) }));
    WordPronunciationController &c = controller();
    runTask(c.initWordPronunciations(kWordA));
    runTask(c.initWordPronunciations(kWordB));
    EXPECT_EQ(count(WordPronunciationApi::wordQueryPath), 2);

    advance(WordPronunciationController::cacheLifetimeMs - 1000);
    runTask(c.initWordPronunciations(kWordA));
    EXPECT_EQ(count(WordPronunciationApi::wordQueryPath), 2);
    EXPECT_EQ(count(WordPronunciationApi::myQueryPath), 2);
    EXPECT_EQ(idsOf(c.allPronunciations.value()), (QList<qint64>{ 1 }));

    // Leaves A so that the next call has to consult the cache. B is still fresh here, so this step
    // adds no request and the final count of 3 is A's reload alone.
    runTask(c.initWordPronunciations(kWordB));
    advance(2000);
    runTask(c.initWordPronunciations(kWordA));
    EXPECT_EQ(count(WordPronunciationApi::wordQueryPath), 3);
    EXPECT_EQ(count(WordPronunciationApi::myQueryPath), 3);
}

TEST_F(WordPronunciationControllerTest, LaterPagesAppendOnlyNewIds)
{
    signInAs("u1");
    WordPronunciationController &c = controller();
    server->on("POST", WordPronunciationApi::myQueryPath, Response::json(envelope(Json::array())));
    // The answers are used in order: the first page on init, the second by
    // loadMoreAllPronunciations, the third by the load forced further down. An extra request
    // anywhere would shift the later ones.
    server->onSequence("POST", WordPronunciationApi::wordQueryPath,
        { Response::json(envelope(records(1, 20))),
            // 20 records of which 3 are shown already: 17 appended, and the end.
            Response::json(envelope(records(18, 20))), Response::json(envelope(records(1, 5))) });
    runTask(c.initWordPronunciations(kWordA));
    EXPECT_EQ(c.allPronunciations.size(), 20);
    EXPECT_TRUE(c.hasMoreAll.value());

    runTask(c.loadMoreAllPronunciations());
    // The second page holds ids 18 to 37. Ids 18, 19 and 20 are shown already, so 17 are added and
    // 20 + 17 = 37.
    EXPECT_EQ(c.allPronunciations.size(), 37);
    EXPECT_EQ(c.allPronunciations.value().last().id, 37);
    // The page itself had 20 records, yet the list ends: what counts is how many new ids it
    // brought, not how many records were sent.
    EXPECT_FALSE(c.hasMoreAll.value());
    EXPECT_EQ(c.allCurrentPage(), 2);
    // Pages count from 1, so the second load must send 2. The default of 0 turns a missing field
    // into a failed comparison.
    EXPECT_EQ(pronunciationtest::bodyOf(server->requests().last()).value("page", 0), 2);

    // No further page once the end is known.
    runTask(c.loadMoreAllPronunciations());
    EXPECT_EQ(count(WordPronunciationApi::wordQueryPath), 2);

    // A next page holding only records already shown ends the list too.
    c.hasMoreAll.set(true);
    runTask(c.loadMoreAllPronunciations());
    EXPECT_EQ(c.allPronunciations.size(), 37);
    EXPECT_FALSE(c.hasMoreAll.value());

    // The cached entry grew with the list.
    runTask(c.initWordPronunciations(kWordB));
    // Had the cache kept just the first page, this would bring back 20 records instead of 37.
    runTask(c.initWordPronunciations(kWordA));
    EXPECT_EQ(c.allPronunciations.size(), 37);
}

TEST_F(WordPronunciationControllerTest, FailedFirstPageEmptiesTheList)
{
    signInAs("u1");
    WordPronunciationController &c = controller();
    answerLists(Json::array({ record(1) }), Json::array());
    runTask(c.initWordPronunciations(kWordA));
    ASSERT_EQ(c.allPronunciations.size(), 1);
    // The failure is in the envelope: a non-zero code with null data. A refresh that fails this
    // way must not leave the earlier record on show.
    server->on("POST", WordPronunciationApi::wordQueryPath, Response::json(envelope(Json(), 5000, "服务异常")));
    runTask(c.refreshAllPronunciations());
    EXPECT_TRUE(c.allPronunciations.isEmpty());
    EXPECT_FALSE(c.hasMoreAll.value());
    // A list of wrongly typed records fails the same way.
    server->on("POST", WordPronunciationApi::wordQueryPath, Response::json(R"([{"id":"one"}])"));
    runTask(c.refreshAllPronunciations());
    EXPECT_TRUE(c.allPronunciations.isEmpty());
    // The loading flag has to come down on the failure path as well as on success.
    EXPECT_FALSE(c.isLoading.value());
}

TEST_F(WordPronunciationControllerTest, SwitchTabLoadsOnlyWhatIsNotLoaded)
{
    signInAs("u1");
    WordPronunciationController &c = controller();
    answerLists(Json::array({ record(1) }), Json::array({ record(2) }));
    runTask(c.initWordPronunciations(kWordA));
    const int before = server->requestCount();
    c.switchTab(1);
    EXPECT_EQ(c.currentTab.value(), 1);
    EXPECT_EQ(server->requestCount(), before);
    // A community list that failed to load is loaded again by its tab.
    server->on("POST", WordPronunciationApi::wordQueryPath, Response::json(envelope(Json(), 5000, "失败")));
    runTask(c.refreshAllPronunciations());
    // The failed refresh takes back the loaded mark that init had set. That mark is what lets
    // switchTab decide to load the list again.
    EXPECT_FALSE(c.hasLoadedAll());
    const int afterRefresh = server->requestCount();
    c.switchTab(0);
    EXPECT_EQ(c.currentTab.value(), 0);
    // switchTab hands back no task to run, so the test waits for the request to arrive. The count
    // must reach exactly one more than before.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server->requestCount() == afterRefresh + 1; }));
}

// Another user's recordings never show as "我的发音".
TEST_F(WordPronunciationControllerTest, SignOutClearsListsAndCachesOfTheUser)
{
    signInAs("u1");
    server->on("POST", WordPronunciationApi::wordQueryPath, Response::json(envelope(Json::array({ record(1) }))));
    // The first answer is for u1 and the second for u2. This order holds because the reload while
    // signed out sends no request for the own list, which would otherwise use up u2's answer.
    server->onSequence("POST", WordPronunciationApi::myQueryPath,
        { Response::json(envelope(Json::array({ record(10, "u1") }))),
            Response::json(envelope(Json::array({ record(20, "u2") }))) });
    WordPronunciationController &c = controller();
    runTask(c.initWordPronunciations(kWordA));
    ASSERT_EQ(idsOf(c.myPronunciations.value()), (QList<qint64>{ 10 }));

    signOut();
    // Nothing is called after signOut: the controller reacts to the change of user and reloads the
    // open word by itself. The wait covers that reload, so the checks below see its final state.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c.isLoading.value() && c.hasLoadedAll(); }));
    EXPECT_TRUE(c.myPronunciations.isEmpty());
    EXPECT_EQ(count(WordPronunciationApi::myQueryPath), 1); // signed out: no request

    signInAs("u2");
    // Signing in triggers a reload too, with the word still open from before.
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.myPronunciations.size() == 1; }));
    EXPECT_EQ(idsOf(c.myPronunciations.value()), (QList<qint64>{ 20 }));
    // A lower bound, because the rule is that the new user's list is fetched, not that it takes
    // one exact number of requests.
    EXPECT_GE(count(WordPronunciationApi::myQueryPath), 2); // asked again for the new user
}

TEST_F(WordPronunciationControllerTest, ALoadEndingAfterTheWordChangedIsDropped)
{
    signInAs("u1");
    WordPronunciationController &c = controller();
    // Answers by word rather than by order: A gets record 1 after 300 ms, B gets record 2 at once.
    // B therefore finishes while A is still on its way.
    server->onHandler("POST", WordPronunciationApi::wordQueryPath, [](const testsupport::Request &r) {
        const bool first = pronunciationtest::bodyOf(r).value("wordId", "") == kWordA.toStdString();
        return Response::json(envelope(Json::array({ record(first ? 1 : 2) }))).withDelay(first ? 300 : 0);
    });
    server->on("POST", WordPronunciationApi::myQueryPath, Response::json(envelope(Json::array())));
    // A QCoro task starts running when it is called, so A's load is already under way here. The
    // handle is kept to let it finish later, after B has been opened.
    QCoro::Task<> slow = c.initWordPronunciations(kWordA);
    runTask(c.initWordPronunciations(kWordB));
    EXPECT_EQ(idsOf(c.allPronunciations.value()), (QList<qint64>{ 2 }));
    runTask(std::move(slow));
    // A's late answer has now arrived and must change nothing, because B is the open word.
    EXPECT_EQ(idsOf(c.allPronunciations.value()), (QList<qint64>{ 2 }));
    EXPECT_FALSE(c.isLoading.value());
    // Nothing of A was cached: opening A asks the server again.
    runTask(c.initWordPronunciations(kWordA));
    // The three requests are A's dropped load, B's load and A's second load. A count of 2 would
    // mean that the dropped answer had been cached.
    EXPECT_EQ(count(WordPronunciationApi::wordQueryPath), 3);
}

// Adds what uploadPronunciation needs one condition at a time. The user is checked before the
// word, so the first call reports the missing sign-in although no word is open either.
TEST_F(WordPronunciationControllerTest, PreCheckNeedsUserWordAndMicrophone)
{
    WordPronunciationController &c = controller();
    EXPECT_FALSE(runTask(c.uploadPronunciation()));
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("请先登录")));
    // The refusal also leads to the login page, and navigation finishes later than the task, hence
    // the wait.
    ASSERT_TRUE(testsupport::waitUntil([] { return nav().currentRoute() == QStringLiteral("/login"); }));

    signInAs("u1");
    EXPECT_FALSE(runTask(c.uploadPronunciation()));
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("单词ID不能为空")));

    answerLists(Json::array(), Json::array());
    runTask(c.initWordPronunciations(kWordA));
    // True means that the checks passed and recording may begin. Nothing is uploaded by this call.
    EXPECT_TRUE(runTask(c.uploadPronunciation()));
}

TEST_F(WordPronunciationControllerTest, MicrophonePermissionAnswers)
{
    signInAs("u1");
    answerLists(Json::array(), Json::array());
    WordPronunciationController &c = controller();
    runTask(c.initWordPronunciations(kWordA));
    // One row per permission outcome. current is what the status query reports and answer is what
    // asking the user would give; a non-empty failure text makes that query or request fail, and a
    // null toast means that none may appear. The answer counts just for denied: permanentlyDenied
    // and restricted are refused even though their rows would answer granted. Settings open for a
    // permanent refusal, whether it was there at first or came as the answer.
    struct Case {
        Status current;
        Status answer;
        const char *statusFailure;
        const char *requestFailure;
        bool allowed;
        const char *toast;
        bool opensSettings;
    } cases[] = {
        { Status::granted, Status::granted, "", "", true, nullptr, false },
        { Status::denied, Status::granted, "", "", true, nullptr, false },
        { Status::denied, Status::denied, "", "", false, "需要麦克风权限才能录音", false },
        { Status::denied, Status::permanentlyDenied, "", "", false, "请在设置中开启麦克风权限", true },
        { Status::denied, Status::granted, "", "boom", false, "请求麦克风权限失败，请重试", false },
        { Status::permanentlyDenied, Status::granted, "", "", false, "请在设置中开启麦克风权限", true },
        { Status::restricted, Status::granted, "", "", false, "需要麦克风权限才能录音", false },
        { Status::granted, Status::granted, "unreadable", "", false, "请重新构建应用以启用录音功能", false },
    };
    for (const Case &k : cases) {
        microphone.current = k.current;
        microphone.answer = k.answer;
        microphone.statusFailure = QString::fromUtf8(k.statusFailure);
        microphone.requestFailure = QString::fromUtf8(k.requestFailure);
        // The counter and the toasts left by the previous row are cleared so that each row is
        // judged on its own effects.
        microphone.settingsOpened = 0;
        takeToastsFromWindow(false);
        // Several rows expect the same text. Without this step a repeated toast would be held back
        // as a duplicate and its row would fail.
        clock->clock.advance(6000); // past the toasts' duplicate window
        EXPECT_EQ(runTask(c.uploadPronunciation()), k.allowed) << k.toast;
        const QStringList toasts = takeToastsFromWindow(false);
        if (k.toast)
            EXPECT_TRUE(toasts.contains(QString::fromUtf8(k.toast))) << toasts.join(u'|').toStdString();
        else
            EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u'|').toStdString();
        EXPECT_EQ(microphone.settingsOpened > 0, k.opensSettings) << k.toast;
    }
}

TEST_F(WordPronunciationControllerTest, RecordingUploadsWithProgressThenReloadsAndPlays)
{
    signInAs("u1");
    server->on("POST", WordPronunciationApi::wordQueryPath, Response::json(envelope(Json::array())));
    // The own list is empty on init and holds record 42 after the upload. Seeing 42 later proves
    // that a successful upload reloads the list.
    server->onSequence("POST", WordPronunciationApi::myQueryPath,
        { Response::json(envelope(Json::array())), Response::json(envelope(Json::array({ record(42) }))) });
    server->on("POST", WordPronunciationApi::uploadPath, Response::json(envelope(Json())));
    server->on("GET", QStringLiteral("/audio/42.m4a"), Response::json(QByteArray(4096, 'm')));
    WordPronunciationController &c = controller();
    runTask(c.initWordPronunciations(kWordA));
    recorder().fileBytes = QByteArray(256 * 1024, 'r');

    ASSERT_TRUE(runTask(c.startRecording()));
    EXPECT_TRUE(c.isRecording.value());
    // The path is optional and is dereferenced on the next line, so a missing one has to stop the
    // test here.
    ASSERT_TRUE(c.recordingPath.value());
    const QString path = *c.recordingPath.value();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".m4a")));
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("pronunciation_")));
    EXPECT_EQ(recorder().lastConfig.bitRate, 128000);
    EXPECT_EQ(recorder().lastConfig.sampleRate, 44100);
    EXPECT_EQ(recorder().lastConfig.numChannels, 2);
    // The refused second start must leave the running recording alone; the duration and the upload
    // below still belong to the first one.
    EXPECT_FALSE(runTask(c.startRecording())); // one at a time
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("正在录音中")));

    // The duration counts whole seconds, so 3000 ms gives 3. The same number is later sent as the
    // upload's duration.
    advance(3000);
    EXPECT_EQ(c.recordingDuration.value(), 3);

    QList<double> progress;
    // uploadProgress is back at 0 once the upload ends, so reading it afterwards cannot show that
    // it reached 1.0. The subscription records the values as they pass.
    fw::Worker watching = c.uploadProgress.subscribe(&c, [&](const double &v) { progress.append(v); });
    runTask(c.finishRecordingAndUpload());
    // The callback holds a reference to the local list, so the subscription ends before that list
    // goes out of scope.
    watching.dispose();
    EXPECT_FALSE(c.isRecording.value());
    EXPECT_FALSE(c.isUploading.value());
    EXPECT_EQ(c.uploadProgress.value(), 0.0);
    EXPECT_TRUE(progress.contains(1.0));
    const testsupport::Request upload = server->requests("POST", WordPronunciationApi::uploadPath).last();
    EXPECT_EQ(upload.queryValue(QStringLiteral("wordId")), kWordA);
    EXPECT_EQ(upload.queryValue(QStringLiteral("duration")), QStringLiteral("3"));
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("上传成功，等待审核")));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(idsOf(c.myPronunciations.value()), (QList<qint64>{ 42 }));

    // The new recording plays after a set delay, not straight from the upload. The clock has to
    // pass that delay before the audio is requested.
    advance(WordPronunciationController::playAfterUploadMs);
    // The backend plays only once the download is done, so the events and the clock are pumped
    // until it reports a start.
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return !backend().played().isEmpty(); }));
    EXPECT_EQ(c.playingPronunciationId.value(), 42);
    EXPECT_EQ(server->requests().last().path, QStringLiteral("/audio/42.m4a"));

    // The end of playback clears the mark.
    backend().finish();
    // The end of playback is not seen at once; the clock must move on before the controller clears
    // the mark.
    advance(150);
    EXPECT_FALSE((c.playingPronunciationId.value()).has_value());
}

TEST_F(WordPronunciationControllerTest, ShortRecordingIsSentWithoutDurationAndAFailedUploadSaysWhy)
{
    signInAs("u1");
    answerLists(Json::array(), Json::array());
    server->on("POST", WordPronunciationApi::uploadPath, Response::json(envelope(Json(), 4001, "审核队列已满")));
    WordPronunciationController &c = controller();
    runTask(c.initWordPronunciations(kWordA));
    ASSERT_TRUE(runTask(c.startRecording()));
    const QString path = *c.recordingPath.value();
    // Half a second counts as 0 whole seconds. The duration is then left out of the query instead
    // of being sent as 0.
    advance(500);
    runTask(c.finishRecordingAndUpload());
    const testsupport::Request upload = server->requests("POST", WordPronunciationApi::uploadPath).last();
    EXPECT_FALSE(upload.query().hasQueryItem(QStringLiteral("duration")));
    // A refusal worded by the server in the envelope is shown as it was sent.
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("审核队列已满")));
    EXPECT_FALSE(QFile::exists(path)); // deleted whatever the result
    // The one request is from init. A failed upload does not reload the own list.
    EXPECT_EQ(count(WordPronunciationApi::myQueryPath), 1);
}

TEST_F(WordPronunciationControllerTest, RecorderFailuresAreReportedAndLeaveNoRecording)
{
    signInAs("u1");
    answerLists(Json::array(), Json::array());
    WordPronunciationController &c = controller();
    runTask(c.initWordPronunciations(kWordA));

    // This failure and the next differ in their text alone, so it is the text that selects the
    // toast: this one is reported as a missing permission, the other as a general start failure.
    recorder().startFailure = QStringLiteral("Microphone busy");
    EXPECT_FALSE(runTask(c.startRecording()));
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("录音权限未授予，请授予麦克风权限")));
    recorder().startFailure = QStringLiteral("encoder missing");
    EXPECT_FALSE(runTask(c.startRecording()));
    // The recorder's own words go to the log; the learner reads the app's reason.
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("启动录音失败: 操作失败，请稍后重试")));
    // Searches the toasts for any part of the recorder's message, which would show that the raw
    // text had reached the user.
    EXPECT_TRUE(toastMessages().filter(QStringLiteral("encoder")).isEmpty());
    EXPECT_FALSE(c.isRecording.value());
    recorder().startFailure.clear();

    // The recorder's own permission and the microphone status are both refused here, and both are
    // restored below. Otherwise the last case would stop at the permission check and never reach
    // the missing file.
    recorder().permission = false;
    microphone.current = Status::denied;
    microphone.answer = Status::denied;
    EXPECT_FALSE(runTask(c.startRecording()));
    EXPECT_FALSE(c.isRecording.value());
    microphone.current = Status::granted;
    recorder().permission = true;

    // No file from the recorder: the dialog's "完成录音" ends after the toast, nothing is sent.
    recorder().produceFile = false;
    // Starting still succeeds; the missing file shows up when the recording is finished. The
    // recording state has to be reset on that path as well.
    ASSERT_TRUE(runTask(c.startRecording()));
    runTask(c.finishRecordingAndUpload());
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("录音失败，未生成文件")));
    EXPECT_EQ(count(WordPronunciationApi::uploadPath), 0);
    EXPECT_FALSE(c.isRecording.value());
}

TEST_F(WordPronunciationControllerTest, CancelStopsTheMicrophoneAndDeletesTheFile)
{
    signInAs("u1");
    answerLists(Json::array(), Json::array());
    WordPronunciationController &c = controller();
    runTask(c.initWordPronunciations(kWordA));
    ASSERT_TRUE(runTask(c.startRecording()));
    // Copied before the cancel, because cancelRecording clears recordingPath and the test still
    // needs the name to look for the file.
    const QString path = *c.recordingPath.value();
    advance(2000);
    runTask(c.cancelRecording());
    EXPECT_FALSE(c.isRecording.value());
    EXPECT_FALSE(recorder().isRecording());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(c.recordingDuration.value(), 0);
    EXPECT_FALSE(c.recordingPath.value());
    // Moves time on after the cancel: a duration timer left running would count up to 3 here.
    advance(3000);
    EXPECT_EQ(c.recordingDuration.value(), 0); // the clock stopped too
}

TEST_F(WordPronunciationControllerTest, MissingRecordingFileIsNotUploaded)
{
    signInAs("u1");
    answerLists(Json::array(), Json::array());
    WordPronunciationController &c = controller();
    runTask(c.initWordPronunciations(kWordA));
    // The path points to a file that was never created. The upload must fail while reading it,
    // before a request is sent and without leaving isUploading set.
    EXPECT_FALSE(runTask(c.uploadAudioFile(home + QStringLiteral("/nothing.m4a"), 3)));
    // Matches part of the toast, so any further text around the phrase does not matter.
    EXPECT_FALSE(toastMessages().filter(QStringLiteral("无法读取录音文件")).isEmpty());
    EXPECT_EQ(count(WordPronunciationApi::uploadPath), 0);
    EXPECT_FALSE(c.isUploading.value());
}

// No user signs in and no word is opened: playback depends on the record it is given and on
// nothing else.
TEST_F(WordPronunciationControllerTest, PlaybackTogglesAndSwitchesRecordings)
{
    server->on("GET", QStringLiteral("/audio/1.m4a"), Response::json(QByteArray(4096, 'a')));
    // The delay keeps the second download open for 200 ms after the first recording has been
    // stopped. A late stop event from the first could clear the second's mark in that gap.
    server->on("GET", QStringLiteral("/audio/2.m4a"), Response::json(QByteArray(4096, 'b')).withDelay(200));
    WordPronunciationController &c = controller();
    const WordPronunciationModel one = WordPronunciationModel::fromJson(record(1));
    const WordPronunciationModel two = WordPronunciationModel::fromJson(record(2));

    pumpTask(c.playPronunciation(one));
    EXPECT_EQ(c.playingPronunciationId.value(), 1);
    // The first one's stop is checked again while the second still downloads: the mark stays.
    pumpTask(c.playPronunciation(two));
    EXPECT_EQ(c.playingPronunciationId.value(), 2);
    EXPECT_EQ(backend().played().size(), 2);
    pumpTask(c.playPronunciation(two)); // a second tap stops it
    EXPECT_FALSE((c.playingPronunciationId.value()).has_value());
    // Still two, so the second tap stopped the recording and did not start it again.
    EXPECT_EQ(backend().played().size(), 2);

    // Copies of a playable record, each lacking one field. The id is needed to mark what is
    // playing and the address to fetch the audio, and each gap has its own message.
    WordPronunciationModel noId = one;
    noId.id.reset();
    runTask(c.playPronunciation(noId));
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("发音ID异常，暂无法播放")));
    WordPronunciationModel noUrl = one;
    noUrl.audioUrl.clear();
    runTask(c.playPronunciation(noUrl));
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("发音音频地址缺失")));

    // Recording 1 played earlier in this test. Expecting a failure now also shows that its audio
    // is fetched again and not taken from the earlier download.
    server->on("GET", QStringLiteral("/audio/1.m4a"), Response::json(404, "{}"));
    pumpTask(c.playPronunciation(one));
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("播放失败，请稍后重试")));
    // A failed download must not leave the recording marked as playing.
    EXPECT_FALSE((c.playingPronunciationId.value()).has_value());
}

TEST_F(WordPronunciationControllerTest, DeletionEditsTheListAndItsCacheAndStopsPlayback)
{
    signInAs("u1");
    answerLists(Json::array({ record(1), record(2) }), Json::array({ record(1), record(2) }));
    server->on("GET", QStringLiteral("/audio/2.m4a"), Response::json(QByteArray(4096, 'b')));
    WordPronunciationController &c = controller();
    runTask(c.initWordPronunciations(kWordA));
    // Plays the record that is deleted below, so that the deletion has a playback to stop.
    pumpTask(c.playPronunciation(c.myPronunciations.value()[1]));
    ASSERT_EQ(c.playingPronunciationId.value(), 2);

    // A refusal inside the envelope: the server's message is shown and both records stay, since
    // the list is edited only after the server has agreed.
    server->on("POST", WordPronunciationApi::deletePath, Response::json(envelope(Json(), 4003, "不能删除")));
    runTask(c.deletePronunciation(c.myPronunciations.value()[1]));
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("不能删除")));
    EXPECT_EQ(c.myPronunciations.size(), 2);
    // A failure the server did not word reads in the app's words, never as the status line.
    server->on("POST", WordPronunciationApi::deletePath, Response::json(500, "{}"));
    runTask(c.deletePronunciation(c.myPronunciations.value()[1]));
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("服务器繁忙，请稍后重试")))
        << toastMessages().join('|').toStdString();
    EXPECT_TRUE(toastMessages().filter(QStringLiteral("Internal Server Error")).isEmpty());
    EXPECT_EQ(c.myPronunciations.size(), 2);

    server->on("POST", WordPronunciationApi::deletePath, Response::json(envelope("ok")));
    runTask(c.deletePronunciation(c.myPronunciations.value()[1]));
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("删除成功")));
    EXPECT_EQ(idsOf(c.myPronunciations.value()), (QList<qint64>{ 1 }));
    // Both lists held record 2, but the deletion removes it from the own list alone.
    EXPECT_EQ(c.allPronunciations.size(), 2); // the all-users list stays
    EXPECT_FALSE((c.playingPronunciationId.value()).has_value());
    // The qualified name reads the base class's loading flag, whichever isLoading the controller
    // itself exposes. It must be down again after the deletion.
    EXPECT_FALSE(c.BaseController::isLoading.value());

    // The cached page lost it too.
    runTask(c.initWordPronunciations(kWordB));
    runTask(c.initWordPronunciations(kWordA));
    // The server would still answer with records 1 and 2, so a single id here proves two things: A
    // came from the cache, and the cached copy had been edited.
    EXPECT_EQ(idsOf(c.myPronunciations.value()), (QList<qint64>{ 1 }));
}

} // namespace
