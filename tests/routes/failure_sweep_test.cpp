/*
 * One test runs 16 calls against 5 kinds of server failure, 80 cases in all, and checks the
 * wording and number of the messages each one shows. For each case failWith prepares the server,
 * shownFor runs the call's coroutine and gathers its toasts and returned texts, and the loop then
 * restores the addresses and moves the clock. The cases share one window, clock and server, so
 * whatever a case changes must be undone before the next begins.
 */
#include "support/app_harness.h"

#include "base/http_utils.h"
#include "framework/container.h"
#include "global/services/stress/stress_service.h"
#include "modules/custom_wordbook/batch_search_results_page.h"
#include "modules/custom_wordbook/custom_wordbook_controller.h"
#include "modules/custom_wordbook/manage_words/custom_wordbook_manage_words_controller.h"
#include "modules/dictionary/controllers/dictionary_controller.h"
#include "modules/mine/my_audio/my_audio_controller.h"
#include "modules/morphology/declension/declension_query_controller.h"
#include "modules/morphology/morphology_analysis_controller.h"
#include "modules/text_check/services/text_check_api_service.h"
#include "modules/text_check/text_check_controller.h"
#include "modules/translate/services/translate_api_service.h"
#include "modules/translate/translate_controller.h"
#include "support/clock_pump.h"
#include "support/fake_server.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/toast_utils.h"

#include <QCoroSignal>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using testsupport::Response;

/// How the server failed the call.
enum class ServerFailure { offline, serverError, silence, truncated, wrongKinds };

/// Words that belong to the layers below the learner's text, never to it.
const QStringList kLayerWords{ QStringLiteral("Exception"), QStringLiteral("Socket"), QStringLiteral("Reason"),
    QStringLiteral("Can not connect"), QStringLiteral("HTTP "), QStringLiteral("HTTP null"),
    QStringLiteral("Internal Server Error"), QStringLiteral("Bad Request"), QStringLiteral("expected"),
    QStringLiteral("JSON"), QStringLiteral("json"), QStringLiteral("null"), QStringLiteral("std::"),
    QStringLiteral("127.0.0.1"), QStringLiteral("http"), QStringLiteral("/api/") };

/// One service a page calls, driven the way its page drives it; returns what the page shows
/// besides its toasts.
struct PageCall {
    const char *name;
    // A factory rather than a task, because a coroutine runs once and every failure needs a fresh
    // one.
    std::function<QCoro::Task<QStringList>()> call;
    /// False where the page keeps some failures silent (my wordbooks keep their list when the
    /// server answers with another code).
    bool saysEachFailure = true;
};

// The controller lives in the coroutine's frame, so it survives the wait for the server. The empty
// result means that only toasts can carry the message, as in most of the sweeps below.
QCoro::Task<QStringList> sweepTextCheck()
{
    TextCheckController controller;
    // No page owns this controller, so the sweep calls onInit and onClose itself, around the
    // request.
    controller.onInit();
    controller.textController.setText(QStringLiteral(u"Я учусь русский язык."));
    co_await controller.executeCheckText();
    controller.onClose();
    co_return QStringList{};
}

QCoro::Task<QStringList> sweepTranslate()
{
    TranslateController controller;
    controller.onInit();
    controller.sourceTextController.setText(QStringLiteral(u"你好"));
    co_await controller.executeTranslate();
    controller.onClose();
    co_return QStringList{};
}

QCoro::Task<QStringList> sweepDeclension()
{
    DeclensionQueryController controller;
    // The query goes in first, since analyze takes no argument.
    controller.updateQuery(QStringLiteral(u"стол"));
    co_await controller.analyze();
    co_return QStringList{};
}

QCoro::Task<QStringList> sweepMyWordbooks()
{
    CustomWordbookController controller;
    co_await controller.loadMyCustomWordbooks();
    co_return QStringList{};
}

/// Waits for `flag` to fall, on the signal that it changed.
QCoro::Task<> untilCleared(const fw::Observable<bool> &flag)
{
    // The flag is read again after every signal, as a change need not mean it fell. A flag that is
    // already false returns at once. The observable is held by reference and must outlive the
    // wait.
    while (flag())
        co_await qCoro(flag.notifier(), &fw::ObservableNotifier::changed);
}

/// A wordbook of the signed-in learner with enough words for every action.
CustomWordbook sweptWordbook()
{
    CustomWordbook book;
    book.wordbookId = QStringLiteral("cw-1");
    book.title = QStringLiteral(u"旅行词汇");
    book.wordCount = 40;
    return book;
}

// Every call makes a new object with equal contents, so code that needs the same word twice has to
// keep the pointer.
WordRef sweptWord()
{
    RerororWord word;
    word.wordId = QStringLiteral("w-1");
    word.word = QStringLiteral(u"стол");
    word.translation = QStringLiteral(u"桌子");
    return std::make_shared<const RerororWord>(word);
}

QCoro::Task<QStringList> sweepWordSearch()
{
    CustomWordbookController controller;
    // The search hands back nothing to await, so the sweep follows isSearching instead. The cast
    // below holds because SetUp installs a manual clock.
    controller.searchRerororWords(QStringLiteral(u"стол"));
    // The search waits out its debounce on the app's clock.
    static_cast<fw::ManualClock &>(fw::Clock::instance()).advance(CustomWordbookController::searchDebounceMs);
    co_await untilCleared(controller.isSearching);
    co_return QStringList{};
}

QCoro::Task<QStringList> sweepBatchSearch()
{
    CustomWordbookController controller;
    controller.batchInputController.set(QStringLiteral(u"стол"));
    co_await controller.performBatchSearch();
    co_return QStringList{};
}

QCoro::Task<QStringList> sweepAddToPlan()
{
    CustomWordbookController controller;
    // The list is seeded with the book whose id is passed next, so the action has a wordbook to
    // work on without loading any.
    controller.myCustomWordbooks.set({ sweptWordbook() });
    co_await controller.addCustomToLearn(sweptWordbook().wordbookId);
    co_return QStringList{};
}

QCoro::Task<QStringList> sweepAddWords()
{
    CustomWordbookController controller;
    // One pointer goes into both lists, so the selected word is the very object among the results.
    const WordRef word = sweptWord();
    controller.searchResults.set({ word });
    controller.selectedWords.set({ word });
    co_await controller.addSelectedWordsToWordbook(sweptWordbook().wordbookId);
    co_return QStringList{};
}

QCoro::Task<QStringList> sweepSaveWordbook()
{
    CustomWordbookController controller;
    controller.titleController.set(QStringLiteral(u"旅行词汇"));
    co_await controller.createCustomWordbook();
    co_return QStringList{};
}

QCoro::Task<QStringList> sweepManageWordsLoad()
{
    CustomWordbookManageWordsController controller(sweptWordbook());
    co_await controller._loadWords();
    co_return QStringList{};
}

QCoro::Task<QStringList> sweepManageWordsRemove()
{
    CustomWordbookManageWordsController controller(sweptWordbook());
    co_await controller.deleteSingleWord(*sweptWord());
    co_return QStringList{};
}

QCoro::Task<QStringList> sweepBatchSearchPage()
{
    // The page is never shown, but it must stay alive until the search ends. That search is
    // followed on the shared controller, which outlives this coroutine and is therefore removed at
    // teardown.
    auto page = std::make_unique<BatchSearchResultsPage>(
        sweptWordbook().wordbookId, sweptWordbook().title, QStringList{ QStringLiteral(u"стол") });
    co_await untilCleared(CustomWordbookController::shared().isSearching);
    co_return QStringList{};
}

QCoro::Task<QStringList> sweepRecordingRemoval()
{
    MyAudioController controller;
    WordPronunciationModel recording;
    recording.id = 7;
    recording.wordId = QStringLiteral("w-1");
    co_await controller.deletePronunciation(recording);
    co_return QStringList{};
}

QCoro::Task<QStringList> sweepDictionaryLookup()
{
    DictionaryController controller;
    co_await controller.queryContent(QStringLiteral(u"стол"));
    co_return QStringList{};
}

QCoro::Task<QStringList> sweepMorphologyAnalysis()
{
    MorphologyAnalysisController controller;
    controller.updateQuery(QStringLiteral(u"стол"));
    co_await controller.analyze();
    co_return QStringList{};
}

QCoro::Task<QStringList> sweepStress()
{
    StressService service;
    // The stress page shows a failed result's error in place of the word.
    const StressResult result = co_await service.getStress(QStringLiteral(u"молоко"));
    QStringList shown;
    // A failure without an error text adds an empty string. It counts as one message and then
    // fails the check for Chinese characters, so a blank error cannot pass.
    if (!result.success)
        shown << result.error.value_or(QString());
    co_return shown;
}

} // namespace

class FailureSweepTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        // The data root, clock and probe are in place before the services start, and the fake
        // server exists before its address is handed out below.
        useFreshDataRoot();
        useManualClock(1'700'000'000'000);
        useOfflineProbe();
        startServices();
        quietUi();
        useFakeServer();
        setVariable("ZORVIK_PROBE_HOST", "localhost");
        pointOtherServersAt(server->baseUrl().toUtf8());
        fw::Container &c = fw::Container::instance();
        // The sweeps build controllers directly, without a route's bindings, so the API services
        // are registered by hand.
        c.put(std::make_unique<TranslateApiService>(HttpUtils::instance()));
        c.put(std::make_unique<TextCheckApiService>(HttpUtils::instance()));
        atTearDown([] {
            fw::Container::instance().remove<TranslateApiService>({}, true);
            fw::Container::instance().remove<TextCheckApiService>({}, true);
            fw::Container::instance().remove<CustomWordbookController>({}, true);
        });
        showBareWindow(QSize(420, 760));
    }

    void pointOtherServersAt(const QByteArray &base)
    {
        // These two services have addresses of their own, so moving the API's address alone would
        // leave them behind.
        setVariable("ZORVIK_MORPH_BASE_URL", base);
        setVariable("ZORVIK_STRESS_BASE_URL", base);
    }

    /// Every server answers every request the way `failure` says.
    void failWith(ServerFailure failure)
    {
        // The wildcard covers every path for both methods. The test relies on a later registration
        // taking over from the one made for the previous failure.
        const auto answerAll = [this](const Response &answer) {
            for (const QByteArray &method : { QByteArray("GET"), QByteArray("POST") })
                server->on(method, QStringLiteral("/*"), answer);
        };
        switch (failure) {
        // This case changes addresses, not answers, so the caller must point them back afterwards.
        case ServerFailure::offline:
            pointApiAtNothing();
            pointOtherServersAt(testenv::unreachableBaseUrl);
            return;
        case ServerFailure::serverError:
            // The body is valid JSON with no message, so the text shown has to come from the app.
            answerAll(Response::json(500, "{}"));
            return;
        case ServerFailure::silence:
            answerAll(Response::neverAnswer());
            return;
        case ServerFailure::truncated:
            // The text breaks off inside a key, so it promises success and code 2000 but cannot be
            // parsed.
            answerAll(Response::json(R"({"success":true,"code":2000,"data":{"tra)"));
            return;
        case ServerFailure::wrongKinds:
            // This one parses, so trouble starts only when the fields are read: the code is a
            // string, the message a number and the data an array.
            answerAll(Response::json(
                R"({"success":"yes","code":"x","message":7,"data":[1,2],"cases":3,"stressedWord":[],"input":[1],"primary_pos":5})"));
            return;
        }
    }

    /// Everything the learner is shown for one call: the toasts, then the page's own texts. A
    /// silent server is waited out on the app's clock.
    QStringList shownFor(const PageCall &call, ServerFailure failure)
    {
        QCoro::Task<QStringList> task = call.call();
        // The manual clock would never reach the time-out by itself, so it is pumped until the
        // task is ready, before runTask waits on it.
        if (failure == ServerFailure::silence)
            EXPECT_TRUE(testsupport::pumpUntil(
                clock->clock, [&] { return task.isReady(); }, 20000, 500));
        QStringList shown = runTask(std::move(task));
        return takeToastsFromWindow(false) + shown;
    }
};

// Every service a page calls, failed by the server in each way it can fail, shows the learner
// one message in the app's Chinese: no transport, decoder or exception words, no address.
TEST_F(FailureSweepTest, EachFailureShowsOneMessageInTheAppsChinese)
{
    const QList<PageCall> calls{ { "text check", &sweepTextCheck }, { "translate", &sweepTranslate },
        { "declension", &sweepDeclension }, { "morphology analysis", &sweepMorphologyAnalysis },
        { "stress", &sweepStress }, { "my wordbooks", &sweepMyWordbooks, false }, { "word search", &sweepWordSearch },
        { "batch search", &sweepBatchSearch }, { "add to the plan", &sweepAddToPlan }, { "add words", &sweepAddWords },
        { "save a wordbook", &sweepSaveWordbook },
        // The word list keeps what it shows when the server answers with another code (its Part).
        { "manage words: load", &sweepManageWordsLoad, false }, { "manage words: remove", &sweepManageWordsRemove },
        { "batch search page", &sweepBatchSearchPage }, { "my recordings: remove", &sweepRecordingRemoval },
        { "dictionary lookup", &sweepDictionaryLookup } };
    const std::pair<ServerFailure, const char *> failures[] = { { ServerFailure::serverError, "500" },
        { ServerFailure::silence, "time-out" }, { ServerFailure::truncated, "a cut-off answer" },
        { ServerFailure::wrongKinds, "fields of the wrong kind" }, { ServerFailure::offline, "offline" } };
    // One Han character anywhere is enough: "网络错误" matches, "HTTP 500" does not.
    static const QRegularExpression chinese(QStringLiteral("\\p{Han}"));
    for (const PageCall &call : calls) {
        for (const auto &[failure, how] : failures) {
            SCOPED_TRACE(testing::Message() << call.name << ", " << how);
            failWith(failure);
            const QStringList shown = shownFor(call, failure);
            // More than one message ends the whole test here, while the expectations below let the
            // remaining cases run. No message passes this line, which is what the calls marked
            // false need.
            ASSERT_LE(shown.size(), 1) << shown.join(QStringLiteral(" | ")).toStdString();
            if (call.saysEachFailure)
                EXPECT_EQ(shown.size(), 1);
            for (const QString &message : shown) {
                EXPECT_TRUE(message.contains(chinese)) << message.toStdString();
                // The server answered: its failure never reads as the network's.
                if (failure == ServerFailure::serverError)
                    EXPECT_FALSE(message.contains(QStringLiteral(u"网络"))) << message.toStdString();
                for (const QString &word : kLayerWords)
                    EXPECT_FALSE(message.contains(word)) << message.toStdString();
                // The path of the test's data directory must not leak into a message either.
                EXPECT_FALSE(message.contains(home)) << message.toStdString();
            }
            // The next case starts past the toasts' duplicate window, on a reachable server.
            clock->clock.advance(6000);
            ToastUtils::forgetLastToast();
            // Without this, "translate, 500" would still call the dead address left by "text
            // check, offline", since the other failures change only the server's answers.
            pointApiAt(*server);
            pointOtherServersAt(server->baseUrl().toUtf8());
        }
    }
}
