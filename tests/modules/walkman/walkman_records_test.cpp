/*
 * Walks the walkman settings from stored JSON to the spoken queue. Decoding, encoding, queue
 * building and letter spelling are called directly with values, while the manager tests run on the
 * harness, whose store `sp` and toasts show what was saved and what the user was told. Settings
 * pass from the store through the manager's published config, and the queue builder combines such
 * a config with words into text items. The small helpers flatten records and queues, so that one
 * comparison covers a whole result.
 */
#include "support/controller_harness.h"

#include "modules/walkman/models/walkman_config.h"
#include "modules/walkman/models/walkman_word.h"
#include "modules/walkman/services/walkman_config_manager.h"
#include "modules/walkman/services/walkman_letter_spelling_service.h"
#include "modules/walkman/services/walkman_queue_builder.h"
#include "utils/sp_service.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Both example arguments stay unset when left out. That differs from passing an empty string,
// which the queue test uses to show that an empty example is skipped too.
WalkmanWord word(const QString &id, const QString &text, const QString &translation,
    std::optional<QString> example = std::nullopt, std::optional<QString> exampleTranslation = std::nullopt)
{
    WalkmanWord w;
    w.wordId = id;
    w.word = text;
    w.translation = translation;
    w.examples = std::move(example);
    w.exampleTranslation = std::move(exampleTranslation);
    return w;
}

// Keeps the queue's order and takes one text from each item, so comparing the list checks content,
// order and number of items together.
QStringList texts(const QueueBuildResult &r)
{
    QStringList out;
    for (const WalkmanQueueItem &i : r.items)
        out << i.value(QStringLiteral("text"));
    return out;
}

using Tuple = std::tuple<int, bool, bool, double, int, bool, bool, bool>;
// Expected rows are read by position in the order of the return statement below. Neighbouring
// bools can be swapped without a compile error, so a new row has to follow that order exactly.
Tuple fields(const WalkmanConfig &c)
{
    return { c.repeatCount, c.showWordInfo, c.autoPlayNext, c.playbackSpeed, c.wordInterval, c.spellLettersEnabled,
        c.skipExamples, c.onlyPlayWord };
}

} // namespace

// A key that is missing or null takes its default: `"repeatCount":null` gives 1. A whole number is
// accepted for the speed, so `1` decodes as 1.0.
TEST(WalkmanConfigTest, DecodesStoredRecordsKeyByKey)
{
    struct Case {
        const char *json;
        Tuple expected;
    } cases[] = {
        { R"({"repeatCount":3})", { 3, true, true, 1.0, 1, false, false, false } },
        { R"({})", { 1, true, true, 1.0, 1, false, false, false } },
        { R"({"playbackSpeed":1})", { 1, true, true, 1.0, 1, false, false, false } },
        { R"({"playbackSpeed":1.25,"wordInterval":0,"showWordInfo":false,"repeatCount":null})",
            { 1, false, true, 1.25, 0, false, false, false } },
        { R"({"repeatCount":2,"showWordInfo":false,"autoPlayNext":false,"playbackSpeed":0.5,"wordInterval":5,)"
          R"("spellLettersEnabled":true,"skipExamples":true,"onlyPlayWord":true})",
            { 2, false, false, 0.5, 5, true, true, true } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(fields(WalkmanConfig::fromJson(Json::parse(c.json))), c.expected) << c.json;

    // Values are not converted between kinds: "3" is not read as 3, 2.5 is not cut to 2, and 1 is
    // not taken for true. A root that is not an object throws as well.
    const char *wrong[] = { R"({"repeatCount":"3"})", R"({"repeatCount":2.5})", R"({"autoPlayNext":1})",
        R"({"playbackSpeed":"fast"})", R"([1,2])", R"("text")" };
    for (const char *json : wrong)
        EXPECT_THROW(WalkmanConfig::fromJson(Json::parse(json)), JsonDecodeError) << json;
}

TEST(WalkmanConfigTest, WritesTheEightKeysInOrderAndCopiesAllButWordInfo)
{
    WalkmanConfig stored = WalkmanConfig::fromJson(Json::parse(R"({"showWordInfo":false})"));
    // The comparison is on text, so the order of the keys and the spelling `1.0` are part of the
    // stored format checked here.
    EXPECT_EQ(stored.toJson().dump(),
        R"({"repeatCount":1,"showWordInfo":false,"autoPlayNext":true,)"
        R"("playbackSpeed":1.0,"wordInterval":1,"spellLettersEnabled":false,)"
        R"("skipExamples":false,"onlyPlayWord":false})");
    // Designated initialisers have to follow the order in which the members are declared, which is
    // why the speed stands before the repeat count here.
    const WalkmanConfig copy = stored.copyWith({ .playbackSpeed = 1.5, .repeatCount = 4 });
    // Only the speed and the repeat count change. `showWordInfo` is false in the stored record but
    // true by default, so a copy built from the defaults would be caught here.
    EXPECT_EQ(fields(copy), Tuple(4, false, true, 1.5, 1, false, false, false));
    EXPECT_EQ(WalkmanConfig::fromJson(copy.toJson()), copy);
}

class WalkmanConfigManagerTest : public ControllerHarness { };

// Each record is loaded by a new manager. Text that is not JSON, a root of the wrong kind and a
// wrongly typed value all end in the defaults plus one log line, while an empty stored string
// gives the defaults with no log line.
TEST_F(WalkmanConfigManagerTest, StoredRecordsOfTheWrongKindKeepTheDefaults)
{
    struct Case {
        QString stored;
        int repeatCount;
        bool failed;
    } cases[] = {
        { QStringLiteral(R"({"repeatCount":3})"), 3, false },
        { QStringLiteral(R"({"repeatCount":"3"})"), 1, true },
        { QStringLiteral("not json"), 1, true },
        { QStringLiteral("[true]"), 1, true },
        { QString(), 1, false },
    };
    for (const Case &c : cases) {
        // The write runs to its end first, because the manager below reads the same key.
        runTask(sp->setString(WalkmanConfigManager::storageKey, c.stored));
        // The capture has to exist before the manager loads. A new one for each case also starts
        // the count from zero.
        LogCapture log(QStringLiteral("WalkmanConfigManager"));
        WalkmanConfigManager manager;
        manager.loadConfig();
        EXPECT_EQ(manager.config.value().repeatCount, c.repeatCount) << c.stored.toStdString();
        EXPECT_EQ(log.countStartingWith(QStringLiteral("加载配置失败: ")), c.failed ? 1 : 0) << c.stored.toStdString();
        EXPECT_EQ(sp->getString(WalkmanConfigManager::storageKey), c.stored) << "a bad record is not rewritten";
    }
}

// Saving has two visible steps: the new value can be read as soon as `updateConfig` returns, and
// the toast follows once events have run.
TEST_F(WalkmanConfigManagerTest, AnUpdateIsStoredAndConfirmedAfterTheStoreAnswered)
{
    WalkmanConfigManager manager;
    manager.updateConfig(manager.config.value().copyWith({ .wordInterval = 3 }));
    EXPECT_EQ(manager.config.value().wordInterval, 3) << "published at once";
    // Waiting for the toast also makes sure that the store has answered before the second manager
    // reads from it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastsSaying(QStringLiteral("设置已保存")) == 1; }));
    // A second manager shares no config value with the first, so the 3 it shows can only have come
    // from the store.
    WalkmanConfigManager reread;
    reread.loadConfig();
    EXPECT_EQ(reread.config.value().wordInterval, 3);
}

TEST_F(WalkmanConfigManagerTest, AnUpdateTheStoreRefusesIsReportedAsAFailure)
{
    // A store whose folder is a regular file: it keeps values in memory and answers every write
    // with false.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();
    // The harness has already registered a store, so it is taken out to make room for the one that
    // cannot write.
    fw::Container::instance().remove<SpService>({}, true);
    auto store = std::make_unique<SpService>(blocker.fileName() + QStringLiteral("/prefs.sqlite"));
    runTask(store->init());
    // `sp` has to point to the replacement, since the store it named before has left the
    // container.
    sp = &fw::Container::instance().put<SpService>(std::move(store));
    // Without this precondition the save could succeed, and the test would say nothing about a
    // refused write.
    ASSERT_FALSE(sp->isPersistent());

    WalkmanConfigManager manager;
    manager.updateConfig(manager.config.value().copyWith({ .wordInterval = 3 }));
    EXPECT_EQ(manager.config.value().wordInterval, 3) << "the new settings still apply";
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastsSaying(QStringLiteral("设置保存失败")) == 1; }));
    // Events run a little longer, so that a success toast arriving after the failure toast would
    // still be seen.
    testsupport::spinEvents(20);
    EXPECT_EQ(toastsSaying(QStringLiteral("设置已保存")), 0) << "no success for a lost save";
}

// Starting at index 1 of a, b, c gives the order b, c, a. Each word yields text and translation,
// twice over with a repeat count of 2, so every word fills four neighbouring items and the queue
// holds 12.
TEST(WalkmanQueueBuilderTest, PlaysFromTheStartWordAndWrapsEachWordRepeated)
{
    const QList<WalkmanWord> words{ word(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("zhA")),
        word(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("zhB")),
        word(QStringLiteral("c"), QStringLiteral("C"), QStringLiteral("zhC")) };
    WalkmanConfig config;
    config.repeatCount = 2;
    const QueueBuildResult r = WalkmanQueueBuilder::buildForegroundTtsQueue(config, 1, words);
    EXPECT_EQ(texts(r), QStringList({ "B", "zhB", "B", "zhB", "C", "zhC", "C", "zhC", "A", "zhA", "A", "zhA" }));
    EXPECT_EQ(r.activeWordIds, QStringList({ "b", "c", "a" }));
    EXPECT_EQ(r.items[0].value(QStringLiteral("language")), QStringLiteral("ru"));
    EXPECT_EQ(r.items[1].value(QStringLiteral("language")), QStringLiteral("zh"));
    // Item 4 is the first of "c", the second word played. `wordIndex` is 2, the word's place in
    // the given list and not its place in the playing order.
    EXPECT_EQ(r.items[4].value(QStringLiteral("wordIndex")), QStringLiteral("2"));
    EXPECT_EQ(r.items[8].value(QStringLiteral("wordId")), QStringLiteral("a"));

    EXPECT_EQ(
        texts(WalkmanQueueBuilder::buildForegroundTtsQueue(WalkmanConfig(), 7, words)).first(), QStringLiteral("A"))
        << "a start outside the list starts at 0";
    // Three words with two items each, played once, make 6. A count of 0 taken literally would
    // leave the queue empty.
    config.repeatCount = 0;
    EXPECT_EQ(WalkmanQueueBuilder::buildForegroundTtsQueue(config, 0, words).items.size(), 6) << "repeat below 1 is 1";
    EXPECT_TRUE(WalkmanQueueBuilder::buildForegroundTtsQueue(config, 0, {}).items.isEmpty());
}

// The order within a word is fixed: word, spelled letters, translation, example, example
// translation. `onlyPlayWord` removes the word's translation but keeps the examples, so it takes
// both switches to leave the word alone.
TEST(WalkmanQueueBuilderTest, ItemsOfOneWordFollowTheSwitches)
{
    // The word carries a stress mark as a separate combining character. It stays in the spoken
    // word but is missing from the spelled form "м а м а".
    const WalkmanWord full = word(QStringLiteral("w"), QStringLiteral("ма́ма"), QStringLiteral("妈妈"),
        QStringLiteral("Моя мама."), QStringLiteral("我的妈妈。"));
    struct Case {
        const char *name;
        WalkmanConfig::Changes changes;
        QStringList expected;
    } cases[] = {
        { "everything", {}, { "ма́ма", "妈妈", "Моя мама.", "我的妈妈。" } },
        { "letters", { .spellLettersEnabled = true }, { "ма́ма", "м а м а", "妈妈", "Моя мама.", "我的妈妈。" } },
        { "only the word", { .onlyPlayWord = true }, { "ма́ма", "Моя мама.", "我的妈妈。" } },
        { "no examples", { .skipExamples = true }, { "ма́ма", "妈妈" } },
        { "word alone", { .onlyPlayWord = true, .skipExamples = true }, { "ма́ма" } },
    };
    for (const Case &c : cases) {
        QStringList got;
        for (const WalkmanQueueItem &i :
            WalkmanQueueBuilder::_buildWordItems(WalkmanConfig().copyWith(c.changes), full, 4))
            got << i.value(QStringLiteral("text"));
        EXPECT_EQ(got, c.expected) << c.name;
    }
    // Here the translation and the example are empty strings, and the example's translation is
    // unset.
    const WalkmanWord bare = word(QStringLiteral("x"), QStringLiteral("taxi"), QString(), QString());
    WalkmanConfig spelled;
    spelled.spellLettersEnabled = true;
    EXPECT_EQ(WalkmanQueueBuilder::_buildWordItems(spelled, bare, 0).size(), 1)
        << "no translation, an empty example and no Cyrillic letters leave the word alone";
}

// Letters are joined by single spaces and keep their case. Anything else is dropped without
// leaving a gap, so "ё-моё" becomes "ё м о ё". Ё and ё have their own cases because they lie
// outside the contiguous а to я range in Unicode.
TEST(WalkmanLetterSpellingTest, SpellsOnlyCyrillicLetters)
{
    const std::pair<QString, QString> cases[] = {
        { QStringLiteral("мама"), QStringLiteral("м а м а") },
        { QStringLiteral("ё-моё"), QStringLiteral("ё м о ё") },
        { QStringLiteral("Приве́т, 2 Мир!"), QStringLiteral("П р и в е т М и р") },
        { QStringLiteral("Ёж"), QStringLiteral("Ё ж") },
        { QStringLiteral("hello"), QString() },
        { QString(), QString() },
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(WalkmanLetterSpellingService::buildRerororLetterSpelling(in), out) << in.toStdString();
}
