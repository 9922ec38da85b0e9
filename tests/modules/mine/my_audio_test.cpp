/*
 * Drives the "/my-audio" page and its controller against a loopback server, a manual clock and a
 * fake audio backend, checking how recordings are listed, played and deleted. The fixture installs
 * the services, the route, the player and a signed-in user. A test then sets the list answer,
 * opens the page and works mostly on the controller, reading results from its observable values,
 * the page's named widgets, the toasts and the recorded requests. The list answer has to be set
 * before the page opens, because opening it starts the load. Work that reaches the player goes
 * through a helper that moves the clock, since the player waits on it.
 */
#include "support/app_harness.h"

#include "base/json.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "global/services/tts/tts_audio_player.h"
#include "modules/mine/my_audio/my_audio_binding.h"
#include "modules/mine/my_audio/my_audio_controller.h"
#include "modules/mine/my_audio/my_audio_page.h"
#include "modules/word_actions/word_pronunciation_api.h"
#include "support/bounce_probe.h"
#include "support/clock_pump.h"
#include "support/doubles/fake_audio_backend.h"
#include "utils/screen_utils.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {

using testsupport::Response;
using testsupport::spinEvents;
using testsupport::waitUntil;

// Success follows from the code, so the two cannot disagree: 2000 gives true, while 5000 or 4003
// gives false. The HTTP status is separate and stays with the Response that carries this body.
QByteArray audioEnvelope(const Json &data, int code = 2000, const char *message = "ok")
{
    return QByteArray::fromStdString(
        Json{ { "success", code == 2000 }, { "code", code }, { "message", message }, { "data", data } }.dump());
}

// Without a duration the key is left out altogether instead of being sent as null or 0. The audio
// address is a server path built from the id, so recording(2) points at "/audio/2.m4a", which
// SetUp serves.
Json recording(qint64 id, std::optional<int> duration = 3)
{
    Json r{ { "id", id }, { "wordId", "0123456789abcdef01234567" }, { "userId", "u-me" },
        { "audioUrl", "/audio/" + std::to_string(id) + ".m4a" } };
    if (duration)
        r["duration"] = *duration;
    return r;
}

/// "/my-audio" on a shown window, a player on a fake audio backend and a loopback server.
class MyAudioTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        useFakeServer();
        useOfflineProbe();
        startServices();
        quietUi();
        fw::RoutePage page;
        page.name = QStringLiteral("/my-audio");
        page.page = [](const fw::RouteContext &) -> QWidget * { return new MyAudioPage; };
        page.bindings = { &MyAudioBinding::dependencies };
        showWindow({ page });
        // The container takes ownership of the player, and the fixture keeps a plain pointer to
        // it. That pointer is good until the teardown step below removes the player from the
        // container.
        player = &fw::Container::instance().put<TtsAudioPlayer>(
            std::make_unique<TtsAudioPlayer>(std::make_unique<fw::FakeAudioBackend>()));
        // The load limit is static and would outlive the test: the hanging-load test lowers it to
        // 800 ms, and the next test would inherit that value if it were not put back here.
        atTearDown([] {
            MyAudioController::setLoadLimitMs(MyAudioController::defaultLoadLimitMs);
            fw::Container::instance().remove<TtsAudioPlayer>({}, true);
        });
        // The user has an e-mail and an avatar but no nickname. The listing test depends on that
        // to see the e-mail used as the name.
        signIn(QStringLiteral("tok-me"),
            UserInfoBean{ .userId = QStringLiteral("u-me"),
                .email = QStringLiteral("me@example.com"),
                .avatar = QStringLiteral("https://cdn.example/me.png") });
        spinEvents(5);
        // Let the screen class settle on this test's clock before it goes (see the centre fixture).
        atTearDown([this] {
            clock->clock.advance(ScreenUtils::metricsSettleMs + 10);
            spinEvents(0);
        });
        // Downloads are answered for ids 1 to 3 alone. A test that plays another id has to
        // register its own answer, as the failing download of id 9 does.
        for (qint64 id : { 1, 2, 3 })
            server->on("GET", QStringLiteral("/audio/%1.m4a").arg(id), Response::json(QByteArray(4096, 'a')));
    }

    // Replaces the answer for later list requests, so a test calls it before open() and again
    // before a reload that should see something else.
    void answerList(const Json &list)
    {
        server->on("POST", WordPronunciationApi::myListPath, Response::json(audioEnvelope(list)));
    }

    // Returns once the page is current and its first load has ended, so callers can read the list
    // straight away. It uses EXPECT because ASSERT macros need a function that returns void. The
    // result can therefore be null after a failure, and a caller that wants to stop there has to
    // assert it.
    MyAudioPage *open()
    {
        push(QStringLiteral("/my-audio"));
        EXPECT_TRUE(waitUntil([] { return currentPage<MyAudioPage>() != nullptr; }));
        MyAudioPage *page = currentPage<MyAudioPage>();
        if (page && page->controller())
            EXPECT_TRUE(waitUntil([page] { return !page->controller()->isLoading.value(); }));
        spinEvents(5);
        return page;
    }

    // The downcast holds because SetUp builds the player on a FakeAudioBackend. A test that swaps
    // the backend for another type would break it.
    fw::FakeAudioBackend &backend() { return *static_cast<fw::FakeAudioBackend *>(player->backend()); }

    /// Runs `task` while the manual clock moves on (the player waits on it).
    void pump(QCoro::Task<> task)
    {
        // Set by the wrapper coroutine once the task has finished, and polled while the clock is
        // pumped. If the task does not finish, the ASSERT below leaves pump() early.
        bool done = false;
        // The task and the flag come in as parameters rather than captures: a coroutine keeps its
        // parameters in its own frame, whereas captures stay in the lambda object.
        const auto watch = [](QCoro::Task<> inner, bool *flag) -> QCoro::Task<> {
            co_await std::move(inner);
            *flag = true;
        };
        QCoro::Task<> watched = watch(std::move(task), &done);
        ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return done; }));
        runTask(std::move(watched));
    }

    // Texts come in the order findChildren returns the labels, and the listing test compares them
    // as an ordered list.
    static QStringList durations(MyAudioPage *page)
    {
        QStringList out;
        for (QLabel *l : page->findChildren<QLabel *>(QStringLiteral("myAudioDuration")))
            out << l->text();
        return out;
    }

    TtsAudioPlayer *player = nullptr;
};

// Two recordings, one without a length, are checked from the model up to the labels. Ownership,
// avatar and name have to come from the signed-in user, whatever the server sends in the entry.
TEST_F(MyAudioTest, ListsTheRecordingsAsTheUsersOwnAndShowsTheirLengths)
{
    Json list = Json::array({ recording(1), recording(2, std::nullopt) });
    // A nickname in the server's entry that must not be shown: the loop below expects the user's
    // e-mail for both entries.
    list[0]["nickname"] = "someone";
    answerList(list);
    MyAudioPage *page = open();
    ASSERT_NE(page, nullptr);
    MyAudioController &c = *page->controller();
    ASSERT_EQ(c.pronunciations.value().size(), 2);
    for (const WordPronunciationModel &m : c.pronunciations.value()) {
        EXPECT_EQ(m.isMine, true);
        EXPECT_EQ(m.avatar, QStringLiteral("https://cdn.example/me.png"));
        EXPECT_EQ(m.username, QStringLiteral("me@example.com")) << "no nickname: the e-mail names the user";
    }
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("myAudioCount"))->text(), QStringLiteral("已保存 2 条语音"));
    // A length of 3 reads 3" and a missing one reads --", so a recording without a length still
    // has its label.
    EXPECT_EQ(durations(page), (QStringList{ QStringLiteral("3\""), QStringLiteral("--\"") }));
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("myAudioEmpty")), nullptr);
    for (bool dark : { false, true }) {
        setDark(dark);
        spinEvents(10);
        screenshot(QStringLiteral("mine"),
            dark ? QStringLiteral("my_audio_list_dark") : QStringLiteral("my_audio_list_light"));
    }
    // The loop ends in the dark theme, so the light one is put back for whatever runs next.
    setDark(false);
}

// Uses twelve recordings where the other tests use one or two, to give the scroll area a long
// list. The stepped animation clock is made before the page and handed to the probe, so it has to
// live until the probe is done.
TEST_F(MyAudioTest, TheListOfRecordingsBouncesAtItsEnd)
{
    testsupport::SteppedAnimationClock animations;
    Json list = Json::array();
    for (qint64 id = 1; id <= 12; ++id)
        list.push_back(recording(id));
    answerList(list);
    MyAudioPage *page = open();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->controller()->pronunciations.value().size(), 12);
    spinEvents(10);
    EXPECT_EQ(
        testsupport::bouncesAtItsEnd(page->findChild<QScrollArea *>(QStringLiteral("myAudioScroll")), animations), "");
}

// Each failing answer is tried on a list that holds something, followed by an answer that does not
// come at all. All of them have to end with an empty list and the loading flag down, not with the
// old entries or an endless spinner.
TEST_F(MyAudioTest, FailedOrHangingLoadsEndInTheEmptyList)
{
    answerList(Json::array({ recording(1) }));
    MyAudioPage *page = open();
    MyAudioController &c = *page->controller();
    ASSERT_EQ(c.pronunciations.value().size(), 1);

    struct Case {
        const char *name;
        Response answer;
    };
    // The cases fail at different levels: an error code inside a good HTTP answer, a 500 whose
    // body still says 2000, and a body that cannot be parsed. The second one shows that the HTTP
    // status counts even when the envelope claims success.
    const Case cases[] = {
        { "server error code", Response::json(audioEnvelope(Json::array(), 5000, "服务繁忙")) },
        { "HTTP 500", Response::json(500, audioEnvelope(Json::array())) },
        { "not JSON", Response::text("<html>") },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Fills the list again before each case. Without this reload the list would still be empty
        // from the case before, and the check that a failure empties it would prove nothing.
        answerList(Json::array({ recording(1) }));
        runTask(c.loadPronunciations());
        ASSERT_EQ(c.pronunciations.value().size(), 1);
        server->on("POST", WordPronunciationApi::myListPath, k.answer);
        runTask(c.loadPronunciations());
        EXPECT_TRUE(c.pronunciations.value().isEmpty()) << "a failed reload empties the list shown";
        EXPECT_FALSE(c.isLoading.value());
    }
    spinEvents(5);
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("myAudioEmpty")), nullptr);

    // An answer that never comes: the limit ends the spinner.
    MyAudioController::setLoadLimitMs(800);
    // The short limit is set before this load begins, and the fixture's teardown restores the
    // default.
    server->on("POST", WordPronunciationApi::myListPath, Response::neverAnswer());
    // Started without waiting for it, so the test can look at the loading state. The limit runs
    // out in the pumpUntil below, which moves the manual clock.
    fw::fireAndForget(c.loadPronunciations(), QStringLiteral("test.load"));
    spinEvents(5);
    EXPECT_TRUE(c.isLoading.value());
    EXPECT_EQ(page->body(), MyAudioPage::Body::loading);
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&c] { return !c.isLoading.value(); }));
    spinEvents(5);
    // After the limit the page returns to its list body, now without entries, rather than to a
    // separate error body.
    EXPECT_EQ(page->body(), MyAudioPage::Body::list);
    EXPECT_TRUE(c.pronunciations.value().isEmpty());
    for (bool dark : { false, true }) {
        setDark(dark);
        spinEvents(10);
        screenshot(QStringLiteral("mine"),
            dark ? QStringLiteral("my_audio_empty_dark") : QStringLiteral("my_audio_empty_light"));
    }
    setDark(false);
}

// Follows the id of the playing recording through 1, 2, none, 2 and none: start, switch, tap to
// stop, tap to restart, and the end of playback.
TEST_F(MyAudioTest, PlaysOneAtATimeAndASecondTapStops)
{
    answerList(Json::array({ recording(1), recording(2) }));
    MyAudioPage *page = open();
    MyAudioController &c = *page->controller();
    const WordPronunciationModel first = c.pronunciations.value()[0];
    const WordPronunciationModel second = c.pronunciations.value()[1];

    pump(c.playPronunciation(first));
    EXPECT_EQ(c.playingId.value(), 1);
    ASSERT_FALSE(backend().played().isEmpty());
    spinEvents(5);
    // QList::value gives a null pointer when no play button exists, so the ASSERT reports it
    // instead of an index error.
    auto *button = page->findChildren<QPushButton *>(QStringLiteral("myAudioPlay")).value(0);
    ASSERT_NE(button, nullptr);

    // Another recording stops the first.
    backend().clearCalls();
    // The call log was cleared just before, so the "stop" found below belongs to the switch to the
    // second recording.
    pump(c.playPronunciation(second));
    EXPECT_EQ(c.playingId.value(), 2);
    EXPECT_TRUE(backend().calls().contains(QStringLiteral("stop")));

    // Tapping the playing one stops it; tapping again plays it from the start.
    pump(c.playPronunciation(second));
    EXPECT_FALSE(c.playingId.value().has_value());
    pump(c.playPronunciation(second));
    EXPECT_EQ(c.playingId.value(), 2);

    // The end of playback turns the icon back.
    backend().finish();
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&c] { return !c.playingId.value().has_value(); }));
}

// Models that cannot be played or deleted are turned away with a toast, without a call to the
// backend or a delete request. A download that fails comes last, as it does get as far as a
// request.
TEST_F(MyAudioTest, RecordingsWithoutIdOrAddressNeverReachThePlayer)
{
    answerList(Json::array());
    MyAudioPage *page = open();
    MyAudioController &c = *page->controller();
    struct Case {
        const char *name;
        std::optional<qint64> id;
        QString url;
        const char *toast;
    };
    // Each case lacks one thing: the first has an address that SetUp serves but no id, the second
    // has id 5 but no address. The toast therefore names the missing part.
    const Case cases[] = {
        { "no id", std::nullopt, QStringLiteral("/audio/1.m4a"), "发音ID缺失，无法播放" },
        { "no address", 5, QString(), "音频地址缺失，无法播放" },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        WordPronunciationModel m;
        m.id = k.id;
        m.audioUrl = k.url;
        runTask(c.playPronunciation(m));
        EXPECT_TRUE(waitUntil([this, &k] { return toastMessages().contains(QString::fromUtf8(k.toast)); }));
    }
    EXPECT_TRUE(backend().played().isEmpty());
    EXPECT_FALSE(c.playingId.value().has_value());
    WordPronunciationModel noId;
    runTask(c.deletePronunciation(noId));
    EXPECT_TRUE(waitUntil([this] { return toastMessages().contains(QStringLiteral("无法删除：发音ID为空")); }));
    // The missing id is noticed before anything is sent, so the delete path has seen no request.
    EXPECT_EQ(server->requestCount("POST", WordPronunciationApi::deletePath), 0);

    // A download that fails: the mark goes and the user is told.
    WordPronunciationModel missing;
    missing.id = 9;
    missing.audioUrl = QStringLiteral("/audio/9.m4a");
    // The model has both an id and an address, so it passes the checks above and fails at the
    // download. The playing mark must not stay behind after that.
    server->on("GET", QStringLiteral("/audio/9.m4a"), Response::text(404, "gone"));
    pump(c.playPronunciation(missing));
    EXPECT_FALSE(c.playingId.value().has_value());
    EXPECT_TRUE(waitUntil([this] { return toastMessages().contains(QStringLiteral("播放失败，请稍后重试")); }));
}

// The list changes only after an accepted delete. Refusals and failures come first and must leave
// both recordings; then the playing one is deleted through the controller and the last one through
// the page's confirmation.
TEST_F(MyAudioTest, DeletesAfterTheServerAgreesAndStopsWhatPlays)
{
    answerList(Json::array({ recording(1), recording(2) }));
    MyAudioPage *page = open();
    MyAudioController &c = *page->controller();
    const WordPronunciationModel first = c.pronunciations.value()[0];

    // A refusal inside a good HTTP answer: the server's own message becomes the toast.
    server->on("POST", WordPronunciationApi::deletePath, Response::json(audioEnvelope("x", 4003, "无权删除")));
    runTask(c.deletePronunciation(first));
    EXPECT_EQ(c.pronunciations.value().size(), 2) << "a refusal keeps the list";
    EXPECT_TRUE(waitUntil([this] { return toastMessages().contains(QStringLiteral("无权删除")); }));
    // No answer reads as the app's network text; a server error or an answer the app cannot read
    // says so in the app's words, not as a network fault.
    struct Case {
        const char *name;
        Response answer;
        const char *toast;
    };
    const Case failures[] = {
        { "no connection", Response::closeWithoutAnswer(), "网络连接异常，请稍后重试" },
        { "server error", Response::json(500, audioEnvelope("x", 5000, "")), "服务器繁忙，请稍后重试" },
        { "not JSON", Response::text("<html>busy</html>"), "服务器返回的数据有误，请稍后重试" },
    };
    for (const Case &k : failures) {
        SCOPED_TRACE(k.name);
        server->on("POST", WordPronunciationApi::deletePath, k.answer);
        runTask(c.deletePronunciation(first));
        EXPECT_EQ(c.pronunciations.value().size(), 2) << "a failure keeps the list";
        EXPECT_TRUE(waitUntil([this, &k] { return toastMessages().contains(QString::fromUtf8(k.toast)); }))
            << toastMessages().join('|').toStdString();
    }

    // Playback starts first so that the deletion has something to stop. The backend log is then
    // cleared, which ties the "stop" below to the delete.
    pump(c.playPronunciation(first));
    ASSERT_EQ(c.playingId.value(), 1);
    server->on("POST", WordPronunciationApi::deletePath, Response::json(audioEnvelope("ok")));
    backend().clearCalls();
    pump(c.deletePronunciation(first));
    EXPECT_EQ(c.pronunciations.value().size(), 1);
    EXPECT_EQ(c.pronunciations.value()[0].id, 2);
    EXPECT_FALSE(c.playingId.value().has_value());
    EXPECT_TRUE(backend().calls().contains(QStringLiteral("stop")));
    EXPECT_TRUE(waitUntil([this] { return toastMessages().contains(QStringLiteral("删除成功")); }));
    // The refused and failed deletes went to the same path, so the last request is taken, which is
    // the accepted one. Its body must hold the id as a number and nothing else.
    const Json body = Json::parse(server->requests("POST", WordPronunciationApi::deletePath).last().body.toStdString());
    EXPECT_EQ(body, (Json{ { "pronunciationId", 1 } }));

    // Through the page: the delete button asks first.
    spinEvents(5);
    // Recording 2 is the only one left, so the button found here belongs to it. The accepting
    // answer registered above still serves this second delete.
    auto *remove = page->findChild<QPushButton *>(QStringLiteral("myAudioDelete"));
    ASSERT_NE(remove, nullptr);
    remove->click();
    ASSERT_TRUE(waitUntil([this] { return window->modalLayer()->hasOpen(); }));
    screenshot(QStringLiteral("mine"), QStringLiteral("my_audio_delete_confirm"));
    // The confirm button is found by its text among the buttons of the open dialog, so a changed
    // label ends in the null check below.
    QAbstractButton *confirm = nullptr;
    for (auto *b : window->modalLayer()->topContent()->findChildren<QAbstractButton *>())
        if (b->text() == QStringLiteral("删除"))
            confirm = b;
    ASSERT_NE(confirm, nullptr);
    confirm->click();
    EXPECT_TRUE(waitUntil([&c] { return c.pronunciations.value().isEmpty(); }));
}

// Fifty characters pass whole and the fifty-first is replaced by "...". The limit counts the
// reason alone, not the prefix in front of it. These are static functions, so no fixture is
// needed.
TEST(MyAudioTexts, PlayFailuresAreCutAtFiftyCharacters)
{
    const QString fifty(50, QLatin1Char('x'));
    EXPECT_EQ(MyAudioController::playFailureText(fifty), QStringLiteral("播放失败: ") + fifty);
    EXPECT_EQ(MyAudioController::playFailureText(fifty + QLatin1Char('y')),
        QStringLiteral("播放失败: ") + fifty + QStringLiteral("..."));
    EXPECT_EQ(MyAudioPage::durationText(12), QStringLiteral("12\""));
    EXPECT_EQ(MyAudioPage::durationText(std::nullopt), QStringLiteral("--\""));
}

} // namespace
