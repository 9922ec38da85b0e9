// The speech-evaluation client: the engine's methods, argument maps and events, the stored
// listeners, a missing engine, and the engine keys, which come from the run and never reach a log.
#include "framework/platform/fake_engine_channel.h"
#include "global/services/speech_eval_plugin.h"
#include "support/app_harness.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

using fw::FakeEngineChannel;
using testsupport::spinEvents;

// These values differ from the "aaaa…" and "bbbb…" pair that goes into the keys file, so a test
// can tell from the value alone which source a key came from.
const QString kAppKey = QStringLiteral("0123456789abcdef");
const QString kSecretKey = QStringLiteral("fedcba9876543210fedcba9876543210");

// The fixture puts a plugin on top of a fake channel that the test holds as well. A test scripts
// replies and sends events through `engine`, and reads back what the plugin sent from
// `engine->calls`.
class SpeechEvalPluginTest : public testsupport::AppHarness {
protected:
    // The settings are filled in by hand instead of through `SpeechEvalSettings::load()`, so the
    // environment and the keys file have no say in these tests. Only the tests about loading go
    // through `load()`.
    void SetUp() override
    {
        useFreshDataRoot();
        engine = std::make_shared<FakeEngineChannel>();
        SpeechEvalSettings settings;
        settings.appKey = kAppKey;
        settings.secretKey = kSecretKey;
        plugin = std::make_unique<SpeechEvalPlugin>(settings, engine);
    }
    void TearDown() override
    {
        // The plugin goes first, while everything the harness set up still exists. The base
        // teardown has to be called explicitly because this override hides it.
        plugin.reset();
        AppHarness::TearDown();
    }

    // An ASSERT that fails here returns only from this helper, not from the test that called it.
    // The case then goes on and fails again at its own key comparisons.
    void writeKeysFile(const QByteArray &content, QFile::Permissions permissions)
    {
        QFile file(SpeechEvalSettings::keysFilePath());
        // Permissions given to `open` matter only when the file is created, and on Unix the
        // process umask can take bits away. They are therefore set again after the write, so that
        // the group and other read bits of the "others may read" case are really there.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly, permissions));
        file.write(content);
        file.close();
        ASSERT_TRUE(file.setPermissions(permissions));
    }

    std::shared_ptr<FakeEngineChannel> engine;
    std::unique_ptr<SpeechEvalPlugin> plugin;
};

// The reply is compared as exact, case-sensitive text. Any other text, "TRUE" and the empty one
// included, means uninitialised, while a reply that is not text at all raises an error: a missing
// value, the number 1 and even a real boolean `true`.
TEST_F(SpeechEvalPluginTest, EngineStatusIsInitializedOnlyForTheTextTrue)
{
    struct Case {
        QVariant reply;
        std::optional<KYEngineStatus> status; // none: the call fails
    };
    const QList<Case> cases = { { QStringLiteral("true"), KYEngineStatus::INITIALIZED },
        { QStringLiteral("false"), KYEngineStatus::UNINITIALIZED },
        { QStringLiteral("TRUE"), KYEngineStatus::UNINITIALIZED },
        { QStringLiteral(""), KYEngineStatus::UNINITIALIZED }, { QVariant(), std::nullopt },
        { QVariant(true), std::nullopt }, { QVariant(1), std::nullopt } };
    for (const Case &c : cases) {
        engine->statusReply = c.reply;
        if (c.status) {
            EXPECT_EQ(runTask(plugin->getEngineStatus()), *c.status) << c.reply.toString().toStdString();
        } else {
            EXPECT_THROW(runTask(plugin->getEngineStatus()), fw::SpeechEvalChannelError) << c.reply.typeName();
        }
    }
    // `last()` must not be called on an empty list, so this has to be a fatal check before the two
    // lines below.
    ASSERT_FALSE(engine->calls.isEmpty());
    EXPECT_EQ(engine->calls.last().method, QStringLiteral("STKouyu.GetEngineStatus"));
    EXPECT_TRUE(engine->calls.last().arguments.isEmpty());
    EXPECT_EQ(kyEngineStatusText(KYEngineStatus::INITIALIZED), QStringLiteral("KYEngineStatus.INITIALIZED"));
    EXPECT_EQ(kyEngineStatusText(KYEngineStatus::UNINITIALIZED), QStringLiteral("KYEngineStatus.UNINITIALIZED"));
}

// Two results are checked apart: the arguments, which are there once the task is done, and the
// outcome, which reaches the listener as an event of its own.
TEST_F(SpeechEvalPluginTest, InitEngineSendsTheKeysAndACloudSettingAndReportsTheOutcome)
{
    int successes = 0;
    int failures = 0;
    // The callbacks write to locals by reference, so events may be delivered to them only while
    // this test body is running.
    OnInitEngineListener listener;
    listener.onInitEngineSuccess = [&] { ++successes; };
    listener.onInitEngineFailed = [&] { ++failures; };
    runTask(plugin->initEngine(KYEngineSetting{}, listener));
    ASSERT_EQ(engine->callsOf(SpeechEvalPlugin::initEngineMethod).size(), 1);
    const QVariantMap sent = engine->calls.last().arguments;
    // The whole map is compared, so an argument added to or dropped from the call fails the test
    // too. The setting passed in was empty, yet "cloud" is expected as its engine type.
    const QVariantMap expected{ { QStringLiteral("appKey"), kAppKey }, { QStringLiteral("secretKey"), kSecretKey },
        { QStringLiteral("userId"), QStringLiteral("reroror_user") },
        { QStringLiteral("setting"), QVariantMap{ { QStringLiteral("engineType"), QStringLiteral("cloud") } } },
        { QStringLiteral("needPermission"), true } };
    EXPECT_EQ(sent, expected);
    // Turns the event loop once so that an outcome still queued is delivered before the counters
    // are read.
    spinEvents(0);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 0);

    // Another engine type is sent as given; a failing start-up reaches the newest listener only.
    engine->initOutcome = FakeEngineChannel::InitOutcome::fails;
    int laterFailures = 0;
    OnInitEngineListener later;
    later.onInitEngineFailed = [&] { ++laterFailures; };
    runTask(plugin->initEngine(KYEngineSetting{ QStringLiteral("native") }, later));
    EXPECT_EQ(engine->calls.last().arguments.value(QStringLiteral("setting")),
        QVariant(QVariantMap{ { QStringLiteral("engineType"), QStringLiteral("native") } }));
    spinEvents(0);
    EXPECT_EQ(laterFailures, 1);
    EXPECT_EQ(failures, 0);
    // An empty setting turns into an empty map, so the "cloud" seen in the first call is filled in
    // on the way to the engine and is not a default of the setting itself.
    EXPECT_EQ(KYEngineSetting{}.toJson(), QVariantMap());
}

// Unlike `initEngine`, which passes its setting as a map, `start` passes one argument whose value
// is JSON text. The plugin keeps one record listener at a time: a second `start` takes the place
// over and tells the earlier listener.
TEST_F(SpeechEvalPluginTest, StartSendsTheSettingAsJsonTextAndTheScoreReachesTheNewestListener)
{
    QStringList firstScores;
    int firstReplaced = 0;
    OnRecordListener first;
    first.onScore = [&](const QString &text) { firstScores << text; };
    first.onReplaced = [&] { ++firstReplaced; };
    runTask(plugin->start(KYRecordSetting::of(QStringLiteral(" дом "), QStringLiteral("word.eval.ru")), first));
    ASSERT_EQ(engine->startSettings().size(), 1);
    // The text is compared character by character. The blanks around the word must survive, the
    // Cyrillic must not be escaped, and "refText" must come before "coreType", an order that a
    // container sorting its keys would turn round.
    EXPECT_EQ(engine->startSettings().first(),
        QStringLiteral(R"({"request":{"refText":" дом ","coreType":"word.eval.ru"}})"));
    EXPECT_EQ(engine->calls.last().arguments.keys(), QStringList{ QStringLiteral("setting") });
    // The first `start` replaces nobody, so `onReplaced` must stay silent here. Otherwise the
    // count of 1 further down would prove nothing.
    EXPECT_EQ(firstReplaced, 0);

    QStringList secondScores;
    OnRecordListener second;
    second.onScore = [&](const QString &text) { secondScores << text; };
    runTask(plugin->start(KYRecordSetting::of(QStringLiteral("добрый день"), QStringLiteral("sent.eval.ru")), second));
    EXPECT_EQ(firstReplaced, 1) << "the replaced listener is told so";

    runTask(plugin->stop());
    EXPECT_EQ(engine->calls.last().method, QStringLiteral("STKouyu.Stop"));
    EXPECT_TRUE(engine->calls.last().arguments.isEmpty());
    // The score arrives after `stop`, so `stop` has to keep the stored listener. Dropping it there
    // would lose the result of the recording that was just ended.
    engine->sendEvent(QStringLiteral("onScore"), { { QStringLiteral("result"), QStringLiteral("{\"result\":{}}") } });
    EXPECT_TRUE(firstScores.isEmpty());
    EXPECT_EQ(secondScores, QStringList{ QStringLiteral("{\"result\":{}}") });

    // Events of no interest, and a score without "result", change nothing.
    for (const char *event : { "onRecording", "onTick", "onStart", "onPlayTick", "onStartRecordFail", "whatever" })
        engine->sendEvent(
            QString::fromLatin1(event), { { QStringLiteral("result"), QStringLiteral("{\"sound_intensity\":3}") } });
    // The events in the loop carry a "result", so only their name can be the reason they are
    // ignored. This one is the reverse: the right name with nothing in it.
    engine->sendEvent(QStringLiteral("onScore"), {});
    EXPECT_EQ(secondScores.size(), 1);
    // Without a request the JSON has no "request" member at all, rather than an empty or null one.
    EXPECT_EQ(KYRecordSetting{}.toJsonText(), QStringLiteral("{}"));
}

TEST_F(SpeechEvalPluginTest, EventsBeforeAnyListenerAreLostAndTheHandlerComesWithTheFirstCall)
{
    // Constructing the plugin does not register for events; the first call does, whichever it is.
    // A status query, which takes no listener, is enough.
    EXPECT_FALSE(engine->hasMethodCallHandler());
    runTask(plugin->getEngineStatus());
    EXPECT_TRUE(engine->hasMethodCallHandler());
    // The handler is in place by now but no listener is stored, so both events are dropped and not
    // queued for later.
    engine->sendEvent(QStringLiteral("onScore"), { { QStringLiteral("result"), QStringLiteral("{}") } });
    engine->sendEvent(QStringLiteral("onInitEngineSuccess"));

    // A listener stored afterwards hears only what comes after it.
    int scores = 0;
    int successes = 0;
    OnRecordListener record;
    record.onScore = [&](const QString &) { ++scores; };
    OnInitEngineListener init;
    init.onInitEngineSuccess = [&] { ++successes; };
    // A silent engine reports no outcome of its own. If `successes` rose after this, it could only
    // be the earlier event being replayed.
    engine->initOutcome = FakeEngineChannel::InitOutcome::silent;
    runTask(plugin->initEngine(KYEngineSetting{}, init));
    runTask(plugin->start(KYRecordSetting::of(QStringLiteral("дом"), QStringLiteral("word.eval.ru")), record));
    spinEvents(0);
    EXPECT_EQ(scores, 0);
    EXPECT_EQ(successes, 0);
    // The counter-check: the same event with a listener in place is delivered, so the zeros above
    // are not caused by a listener that never works.
    engine->sendEvent(QStringLiteral("onScore"), { { QStringLiteral("result"), QStringLiteral("{}") } });
    EXPECT_EQ(scores, 1);
}

// `setChannel` swaps the engine under a living plugin, and calls made afterwards go to the new
// one.
TEST_F(SpeechEvalPluginTest, AMissingEngineFailsEveryCall)
{
    plugin->setChannel(std::make_shared<fw::MissingEngineChannel>(QStringLiteral("stkouyu_plugin")));
    // The lambda is generic so that one check serves tasks of different result types; the task is
    // taken by value and moved on into `runTask`. An exception of another type is not caught here
    // and fails the test.
    const auto expectMissing = [](auto task) {
        try {
            runTask(std::move(task));
            ADD_FAILURE() << "the call succeeded without an engine";
        } catch (const fw::SpeechEvalChannelError &error) {
            EXPECT_EQ(error.code(), QStringLiteral("MissingPluginException"));
            EXPECT_TRUE(error.message().contains(QStringLiteral("stkouyu_plugin")));
        }
    };
    expectMissing(plugin->getEngineStatus());
    expectMissing(plugin->initEngine(KYEngineSetting{}, OnInitEngineListener{}));
    expectMissing(plugin->start(KYRecordSetting::of(QStringLiteral("дом"), QStringLiteral("word.eval.ru")), {}));
    expectMissing(plugin->stop());

    // An engine that is present but refuses a method raises the same exception type as a missing
    // one, so a caller can handle both in one place. Going back to `engine` also shows that a
    // missing channel is not a lasting state.
    engine->failingMethods = { SpeechEvalPlugin::stopMethod };
    plugin->setChannel(engine);
    EXPECT_THROW(runTask(plugin->stop()), fw::SpeechEvalChannelError);
}

// Each round takes one set of sources through the whole path: load the settings, build a client,
// start the engine, then look at the arguments sent and at the log.
TEST_F(SpeechEvalPluginTest, KeysComeFromTheEnvironmentOrAnOwnerOnlyFileAndAreNeverLogged)
{
    struct Case {
        const char *name;
        // An empty value counts as no key, so the search moves on to the file.
        QByteArray appEnv;
        QByteArray secretEnv;
        QByteArray file; // empty: no file
        QFile::Permissions permissions;
        QString appKey;
        QString secretKey;
    };
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    const QByteArray fileKeys = R"({"appKey":"aaaaaaaaaaaaaaaa","secretKey":"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"})";
    // The two keys are looked up separately: in "environment before file" the app key comes from
    // the environment and the secret from the file. A file readable by group or others is ignored
    // as a whole, and one that cannot be parsed gives empty keys, not an error.
    const QList<Case> cases = {
        { "environment", kAppKey.toUtf8(), kSecretKey.toUtf8(), {}, ownerOnly, kAppKey, kSecretKey },
        { "owner-only file", {}, {}, fileKeys, ownerOnly, QStringLiteral("aaaaaaaaaaaaaaaa"),
            QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb") },
        { "environment before file", kAppKey.toUtf8(), {}, fileKeys, ownerOnly, kAppKey,
            QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb") },
        { "file others may read", {}, {}, fileKeys, ownerOnly | QFile::ReadGroup | QFile::ReadOther, {}, {} },
        { "file that is no JSON", {}, {}, "appKey=1", ownerOnly, {}, {} },
        { "nothing", {}, {}, {}, ownerOnly, {}, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The file and both variables outlive a round, so each round resets all three. Otherwise
        // the keys of an earlier case would turn up in the "nothing" case.
        QFile::remove(SpeechEvalSettings::keysFilePath());
        setVariable("ZORVIK_SPEECH_EVAL_APP_KEY", c.appEnv);
        setVariable("ZORVIK_SPEECH_EVAL_SECRET_KEY", c.secretEnv);
        if (!c.file.isEmpty())
            writeKeysFile(c.file, c.permissions);
        // The capture has to start before `load()`, since the loading as well as the later engine
        // start could write a key to the log.
        LogCapture log;
        const SpeechEvalSettings settings = SpeechEvalSettings::load();
        EXPECT_EQ(settings.appKey, c.appKey);
        EXPECT_EQ(settings.secretKey, c.secretKey);

        // A channel of its own for each round keeps the call count at exactly one.
        auto channel = std::make_shared<FakeEngineChannel>();
        SpeechEvalPlugin client(settings, channel);
        runTask(client.initEngine(KYEngineSetting{}, OnInitEngineListener{}));
        spinEvents(0);
        // The engine is called even when the keys are missing; the call then carries empty
        // strings.
        ASSERT_EQ(channel->calls.size(), 1);
        EXPECT_EQ(channel->calls.first().arguments.value(QStringLiteral("appKey")).toString(), c.appKey);
        EXPECT_EQ(channel->calls.first().arguments.value(QStringLiteral("secretKey")).toString(), c.secretKey);
        // The file's keys are looked for in every round, not only when they were accepted. A
        // refused file leaves `c.appKey` empty, but its content must not show up in a message
        // about the refusal either.
        for (const QString &key : { c.appKey, c.secretKey, QStringLiteral("aaaaaaaaaaaaaaaa"),
                 QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb") }) {
            // Any text contains the empty string, so an empty key would make this check fail for
            // no reason.
            if (!key.isEmpty())
                EXPECT_FALSE(log.anyContains(key)) << "a key reached the log";
        }
        // In these cases both keys are missing, and still there is one message in total across
        // loading and starting.
        if (c.appKey.isEmpty())
            EXPECT_EQ(log.countContaining(QStringLiteral("密钥未配置")), 1) << "a missing key is said to be missing";
    }
}

// With no engine named, the default channel is the missing one, so calls fail openly instead of
// giving invented scores. The demonstration engine has to be asked for by name.
TEST_F(SpeechEvalPluginTest, TheRunChoosesTheDemonstrationEngineOrNone)
{
    SpeechEvalSettings settings;
    settings.channelName = QStringLiteral("custom_channel");
    EXPECT_NE(dynamic_cast<fw::MissingEngineChannel *>(SpeechEvalPlugin::defaultChannel(settings).get()), nullptr);
    settings.engine = QStringLiteral("fake");
    const auto demo = SpeechEvalPlugin::defaultChannel(settings);
    ASSERT_NE(dynamic_cast<FakeEngineChannel *>(demo.get()), nullptr);
    EXPECT_EQ(demo->name(), QStringLiteral("custom_channel"));

    // The mixed case is deliberate: `load()` is expected to lower it to "fake", the spelling used
    // for the choice above.
    setVariable("ZORVIK_SPEECH_EVAL_ENGINE", "Fake");
    setVariable("ZORVIK_SPEECH_EVAL_CHANNEL", "other_channel");
    setVariable("ZORVIK_SPEECH_EVAL_SCORE_TIMEOUT_MS", "4500");
    const SpeechEvalSettings loaded = SpeechEvalSettings::load();
    EXPECT_EQ(loaded.engine, QStringLiteral("fake"));
    EXPECT_EQ(loaded.channelName, QStringLiteral("other_channel"));
    EXPECT_EQ(loaded.scoreTimeoutMs, 4500);
    // Text that is not a number falls back to the default timeout, not to zero.
    setVariable("ZORVIK_SPEECH_EVAL_SCORE_TIMEOUT_MS", "soon");
    EXPECT_EQ(SpeechEvalSettings::load().scoreTimeoutMs, SpeechEvalSettings::defaultScoreTimeoutMs);
}

} // namespace
