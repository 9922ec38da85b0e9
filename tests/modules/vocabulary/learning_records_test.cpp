/*
 * Feeds small JSON texts to the vocabulary models and checks what they hold, what they write back
 * and which input they refuse. A single word is read strictly and throws JsonDecodeError on a
 * wrongly typed value, while the answer that lists words drops such a word and goes on, or turns
 * into an empty answer when its own fields are wrong. The envelope around that answer keeps its
 * code even when the list inside is unusable. Other tests pin down storage: texts shared between
 * words, copies that outlive their answer, and a limit on bytes per word. The tests share no
 * state, just two parsing helpers, so they can run in any order.
 */
#include "base/api/model_factories.h"
#include "base/model/learning_mode.h"
#include "base/model/learning_words_response.h"
#include "base/model/wordbook_word_records.h"
#include "modules/vocabulary/models/learning_progress.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>
#include <vector>

namespace {

Json parse(const char *text)
{
    return Json::parse(text);
}

LearningRecordBean record(const char *json)
{
    return LearningRecordBean::fromJson(Json::parse(json));
}

} // namespace

TEST(LearningMode, WireNamesDisplayNamesAndTextFollowTheIndex)
{
    struct Case {
        LearningMode mode;
        const char *wire;
        const char *display;
        const char *text;
    };
    // The wire name can't be derived from the enumerator: wordFlashcard goes out as "flashcard"
    // and sentenceFlashcard as "combined". All three strings are therefore spelled out per mode.
    const Case cases[] = {
        { LearningMode::traditional, "traditional", "传统模式", "LearningMode.traditional" },
        { LearningMode::wordFlashcard, "flashcard", "单词闪卡", "LearningMode.wordFlashcard" },
        { LearningMode::sentenceFlashcard, "combined", "句子闪卡", "LearningMode.sentenceFlashcard" },
        { LearningMode::progressive, "progressive", "渐进", "LearningMode.progressive" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(learningModeWireName(c.mode), QString::fromUtf8(c.wire));
        EXPECT_EQ(learningModeDisplayName(c.mode), QString::fromUtf8(c.display));
        EXPECT_EQ(learningModeText(c.mode), QString::fromUtf8(c.text));
    }
    // An index outside 0 to 3 is pulled to the nearer end instead of failing: -1 gives the first
    // mode, 7 gives the last.
    EXPECT_EQ(learningModeWireNameForIndex(-1), QStringLiteral("traditional"));
    EXPECT_EQ(learningModeWireNameForIndex(7), QStringLiteral("progressive"));
    EXPECT_EQ(allLearningModes().size(), 4);
}

TEST(LearningWordData, ReadsFirstPresentKeysAndBuildsTheOneCorrectOption)
{
    // Several fields accept more than one key. Here the null wordId lets id supply "7", examples
    // fills the example sentence and imageUrl fills the audio URL.
    const LearningWordData w = LearningWordData::fromJson(parse(R"({"wordId": null, "id": "7", "word": "дом",
        "translation": "房子", "partOfSpeech": "名词", "examples": "Мой дом.", "imageUrl": "u.mp3",
        "distractors": [], "isLearned": true, "reviewCount": 3, "lastReviewTime": "2024-05-01T10:00:00"})"));
    EXPECT_EQ(w.wordId(), QStringLiteral("7")) << "null counts as missing";
    EXPECT_EQ(w.exampleSentence(), QStringLiteral("Мой дом."));
    EXPECT_EQ(w.audioUrl(), QStringLiteral("u.mp3"));
    // This must be an ASSERT: the next check dereferences the optional, which is undefined when no
    // list is held.
    ASSERT_TRUE(w.distractors().has_value());
    EXPECT_TRUE(w.distractors()->isEmpty()) << "an empty array is an empty list, not none";
    EXPECT_TRUE(w.isLearned);
    EXPECT_EQ(w.reviewCount, 3);
    ASSERT_EQ(w.options().size(), 1);
    EXPECT_EQ(w.options()[0].text, QStringLiteral("房子"));
    EXPECT_TRUE(w.options()[0].isCorrect);
    EXPECT_EQ(w.options()[0].explanation, QStringLiteral("词性: 名词"));

    // With neither translation nor part of speech the correct option is still built, so
    // options()[0] exists. Its text is empty and its explanation is absent.
    const LearningWordData bare = LearningWordData::fromJson(parse(R"({"word": "кот"})"));
    EXPECT_FALSE(bare.distractors().has_value());
    EXPECT_FALSE(bare.options()[0].explanation.has_value());
    EXPECT_EQ(bare.options()[0].text, QString());

    // The expected keys are in writing order, not sorted, so moving a field in toJson breaks this.
    // The id is written as "id" whichever key it was read from, and distractors are not written at
    // all, although w holds an empty list of them.
    const Json written = w.toJson();
    std::vector<std::string> keys;
    for (auto it = written.begin(); it != written.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys,
        (std::vector<std::string>{ "id", "word", "translation", "pronunciation", "partOfSpeech", "explanation",
            "description", "exampleSentence", "exampleTranslation", "audioUrl", "options", "isLearned", "reviewCount",
            "lastReviewTime" }));
    // A text that was never given is written as null; its key is not left out.
    EXPECT_TRUE(written["pronunciation"].is_null());
    EXPECT_EQ(written["options"][0].size(), 4u);
}

TEST(LearningWordData, WronglyTypedValuesMakeTheWordUnparseable)
{
    // Nothing is converted to fit: 1 is no bool, 1.5 is not cut to 1, and a numeric id is not
    // turned into text. One bad element, the 2 among the distractors, is enough to refuse the
    // whole word.
    const char *bad[] = {
        R"({"wordId": 5, "word": "a"})",
        R"({"word": 1})",
        R"({"translation": true})",
        R"({"distractors": ["a", 2]})",
        R"({"distractors": "a"})",
        R"({"isLearned": 1})",
        R"({"reviewCount": 1.5})",
        R"({"lastReviewTime": "yesterday"})",
    };
    for (const char *json : bad)
        EXPECT_THROW(LearningWordData::fromJson(parse(json)), JsonDecodeError) << json;
}

TEST(LearningWordsResponse, ListShapesCountsAndBadInput)
{
    struct Case {
        const char *name;
        const char *data;
        int words;
        qint64 total, learned, review;
        double progress;
    };
    // Three outcomes are mixed here. A bad element is dropped and the rest stay, so three words
    // with one bad id give two words, and the total, when no key supplies it, is the number kept.
    // A list that is absent leaves the counts alone, so totalCount 3 survives with no words. A
    // words value or a count of the wrong type empties everything: the 9 beside "abc" becomes 0,
    // and the word beside 2.5 is lost.
    const Case cases[] = {
        { "nested data.words", R"({"data": {"words": [{"id": "7"}]}})", 1, 1, 0, 0, 0.0 },
        { "array with a non-object", R"([{"id": "a"}, 5])", 1, 1, 0, 0, 0.0 },
        { "bad word skipped", R"({"words": [{"wordId": 3}, {"id": "b"}, {"id": "c"}]})", 2, 2, 0, 0, 0.0 },
        { "total fallback key", R"({"words": [], "total": 30})", 0, 30, 0, 0, 0.0 },
        { "counts by their second keys", R"({"words": [{"id": "a"}], "learned": 4, "review": 2, "progress": 12})", 1, 1,
            4, 2, 12.0 },
        { "words as text", R"({"words": "abc", "totalCount": 9})", 0, 0, 0, 0, 0.0 },
        { "count as a real", R"({"words": [{"id": "a"}], "totalCount": 2.5})", 0, 0, 0, 0, 0.0 },
        { "no words anywhere", R"({"totalCount": 3})", 0, 3, 0, 0, 0.0 },
        { "a scalar", R"("hello")", 0, 0, 0, 0, 0.0 },
        { "null", "null", 0, 0, 0, 0, 0.0 },
    };
    for (const Case &c : cases) {
        const LearningWordsResponse r = LearningWordsResponse::fromJson(parse(c.data));
        EXPECT_EQ(r.words.size(), c.words) << c.name;
        EXPECT_EQ(r.totalCount, c.total) << c.name;
        EXPECT_EQ(r.learnedCount, c.learned) << c.name;
        EXPECT_EQ(r.reviewCount, c.review) << c.name;
        EXPECT_DOUBLE_EQ(r.progressPercentage, c.progress) << c.name;
    }
    // A dropped word leaves no gap: the second element of the array becomes words[0].
    EXPECT_EQ(LearningWordsResponse::fromJson(parse(R"({"words": [{"wordId": 3}, {"id": "b"}]})")).words[0].wordId(),
        QStringLiteral("b"));
}

TEST(LearningWordsResponse, FiveThousandWordsParseInOrderWithShortLogLines)
{
    // The whole list written out would run to more than 200,000 characters, so the excerpt must
    // really be cut to stay below 400.
    Json words = Json::array();
    for (int i = 0; i < 5000; ++i)
        words.push_back(Json{ { "id", std::to_string(i) }, { "word", "слово" }, { "translation", "词" } });
    const Json data{ { "words", words } };
    const LearningWordsResponse r = LearningWordsResponse::fromJson(data);
    ASSERT_EQ(r.words.size(), 5000);
    EXPECT_EQ(r.words.last().wordId(), QStringLiteral("4999"));
    EXPECT_LT(learningLogExcerpt(data).size(), 400) << "a whole list never goes into one log line";
}

TEST(LearningWordsResponse, ASinkTakesTheWordsTheListWouldHoldAndNoMore)
{
    // The sink variant is compared with the plain parse of the same text, so these shapes need no
    // expected values of their own. They cover nested, bare and skipped words as well as answers
    // that fail.
    const char *const shapes[] = {
        R"({"data": {"words": [{"id": "7"}]}})",
        R"([{"id": "a"}, 5, {"id": "b"}])",
        R"({"words": [{"wordId": 3}, {"id": "b"}, {"id": "c"}], "totalCount": 9})",
        R"({"words": [{"id": "a"}], "learned": 4})",
        // Words read, then a count that fails the whole answer: the sink keeps none of them.
        R"({"words": [{"id": "a"}, {"id": "b"}], "totalCount": 2.5})",
        R"({"words": "abc", "totalCount": 9})",
        R"("hello")",
    };
    for (const char *shape : shapes) {
        SCOPED_TRACE(shape);
        const LearningWordsResponse whole = LearningWordsResponse::fromJson(parse(shape));
        QStringList taken;
        int begun = 0;
        LearningWordsResponse::WordSink sink;
        // begin means "start over", not just "start": whatever was taken before it is void. A
        // receiver that failed to clear here could keep words from an answer that turned out to be
        // unusable.
        sink.begin = [&](qsizetype) {
            taken.clear();
            ++begun;
        };
        sink.take = [&](LearningWordData &&word) { taken << word.wordId(); };
        const LearningWordsResponse sunk = LearningWordsResponse::fromJson(parse(shape), sink);
        QStringList kept;
        for (const LearningWordData &word : whole.words)
            kept << word.wordId();
        EXPECT_EQ(taken, kept);
        // With a sink the words go there and the returned list stays empty, so the counts can't be
        // taken from that list. For the first shape totalCount must still be 1 although sunk.words
        // has no entry.
        EXPECT_TRUE(sunk.words.isEmpty());
        EXPECT_EQ(sunk.totalCount, whole.totalCount);
        EXPECT_EQ(sunk.learnedCount, whole.learnedCount);
        // begin comes even when there is nothing to take, as with the bare "hello", so a receiver
        // can rely on it to drop its old contents. Being called more than once is allowed.
        EXPECT_GE(begun, 1);
    }
}

TEST(LearningWordsResponse, WordsShareTheirTextsOfFewValues)
{
    const LearningWordsResponse r = LearningWordsResponse::fromJson(parse(R"({"words": [
        {"id": "1", "word": "дом", "translation": "房子", "partOfSpeech": "существительное"},
        {"id": "2", "word": "кот", "translation": "猫", "partOfSpeech": "существительное"}]})"));
    ASSERT_EQ(r.words.size(), 2);
    const LearningWordData &a = r.words[0];
    const LearningWordData &b = r.words[1];
    EXPECT_EQ(*b.partOfSpeech(), QStringLiteral(u"существительное"));
    // constData() gives addresses, so this compares the buffers and not the characters. Equal
    // texts in separate buffers would fail, which is the point: a value repeated over many words
    // is to be stored once.
    EXPECT_EQ(a.partOfSpeech()->constData(), b.partOfSpeech()->constData());
    ASSERT_EQ(b.options().size(), 1);
    EXPECT_EQ(*b.options()[0].explanation, QStringLiteral(u"词性: существительное"));
    // The explanation is put together from the part of speech, and the result is shared too;
    // building it afresh for each word would give two addresses.
    EXPECT_EQ(a.options()[0].explanation->constData(), b.options()[0].explanation->constData());
    EXPECT_NE(a.word().constData(), b.word().constData());
}

TEST(LearningWordData, OptionsAreTheSetOnesElseTheCorrectOneOfAWordRead)
{
    // Setting a translation does not bring an option into being. Just a word that came through
    // fromJson offers the correct one by itself, until options are set on it.
    LearningWordData made;
    made.setTranslation(QStringLiteral("房子"));
    EXPECT_TRUE(made.options().isEmpty()) << "a word made in code has the options it is given";

    LearningWordData read = LearningWordData::fromJson(parse(R"({"word": "дом", "translation": "房子"})"));
    ASSERT_EQ(read.options().size(), 1);
    const QList<LearningOption> set{ { QStringLiteral("猫"), false, std::nullopt, std::nullopt } };
    read.setOptions(set);
    EXPECT_EQ(read.options(), set);
    EXPECT_EQ(read.toJson()["options"], Json::array({ set[0].toJson() }));
    // Setting an empty list is a choice of its own: it means no options and does not bring back
    // the one derived from the translation.
    read.setOptions({});
    EXPECT_TRUE(read.options().isEmpty());
    // toJson wrote an empty options array, yet the word read back has one option again, because
    // fromJson ignores that key and derives the option from the translation. A list that was set
    // is therefore lost on a round trip.
    EXPECT_EQ(LearningWordData::fromJson(read.toJson()).options().size(), 1) << "options are never read";
}

TEST(LearningWordData, DistractorsAndSetOptionsStayApartThoughHeldTogether)
{
    LearningWordData w
        = LearningWordData::fromJson(parse(R"({"id": "1", "translation": "房子", "distractors": ["猫"]})"));
    // The four steps that follow change one of the two lists at a time and check the other, so a
    // setter that replaced or released the storage of both would show up.
    const QList<LearningOption> set{ { QStringLiteral("狗"), false, std::nullopt, std::nullopt } };
    w.setOptions(set);
    EXPECT_EQ(w.distractors(), QStringList{ QStringLiteral("猫") }) << "options set keep the distractors";
    EXPECT_EQ(w.options(), set);
    w.setDistractors(std::nullopt);
    EXPECT_FALSE(w.distractors().has_value());
    EXPECT_EQ(w.options(), set) << "distractors dropped keep the options";
    w.setDistractors(QStringList());
    w.setOptions({});
    EXPECT_EQ(w.distractors(), QStringList()) << "an empty list is not none";
    EXPECT_TRUE(w.options().isEmpty());

    // Both lists are filled and then cleared, in turn, and the result must equal a fresh word.
    // Storage left behind but empty must not count as a difference in operator==.
    LearningWordData emptied;
    emptied.setOptions(set);
    emptied.setDistractors(QStringList{ QStringLiteral("x") });
    emptied.setOptions({});
    emptied.setDistractors(std::nullopt);
    EXPECT_EQ(emptied, LearningWordData()) << "nothing held is nothing, however it came to be";
}

TEST(LearningWordData, TellsAnEmptyTextFromNoneInTheRoomOfAString)
{
    // A large answer holds one record per word: its texts take a reference to their block and a
    // place each, and still read and write "" and null apart.
    EXPECT_LE(sizeof(LearningWordData), 104u);
    const char *keys[] = { "pronunciation", "partOfSpeech", "explanation", "description", "exampleTranslation",
        "audioUrl" };
    for (const char *key : keys) {
        SCOPED_TRACE(key);
        // The three values are the states that are easily merged: no text, an empty text and a
        // text. Reading "" as null, or writing null as "", fails for the key named in the trace.
        for (const char *value : { "null", R"("")", R"("x")" }) {
            SCOPED_TRACE(value);
            const Json in = Json::parse(std::string(R"({"id": "1", ")") + key + R"(": )" + value + "}");
            const LearningWordData word = LearningWordData::fromJson(in);
            EXPECT_EQ(word.toJson()[key], in[key]);
            // Comparing whole words also catches a value that slipped into a neighbouring field,
            // which the check of the single key would miss.
            EXPECT_EQ(LearningWordData::fromJson(word.toJson()), word);
        }
    }
    const LearningWordData empty = LearningWordData::fromJson(parse(R"({"examples": "", "partOfSpeech": ""})"));
    // An optional without a value is unequal to a QString, so this passes just when a text is
    // held. Qt treats null and empty strings as equal, which is why QString() serves as the
    // expected value.
    EXPECT_EQ(empty.exampleSentence(), QString());
    EXPECT_EQ(empty.toJson()["exampleSentence"], "");
    EXPECT_EQ(empty.options().first().explanation, QStringLiteral("词性: ")) << "an empty part of speech explains";
    const LearningWordData none = LearningWordData::fromJson(parse(R"({"id": "1"})"));
    EXPECT_FALSE(none.exampleSentence().has_value());
    // Presence decides here, not content: an empty part of speech still yields the bare prefix, a
    // missing one yields no explanation.
    EXPECT_FALSE(none.options().first().explanation.has_value());
    EXPECT_NE(empty, none);
}

TEST(LearningWordData, AWordKeepsItsTextsWhenTheWordsBesideItGoAndASetTextChangesNoOther)
{
    auto answer = std::make_unique<LearningWordsResponse>(LearningWordsResponse::fromJson(parse(R"({"words": [
        {"id": "1", "word": "дом", "translation": "房子", "pronunciation": "дом", "examples": "Мой дом."},
        {"id": "2", "word": "кот", "translation": "猫", "description": "", "exampleTranslation": "这是猫。"},
        {"id": "3", "word": "сок", "translation": "果汁", "audioUrl": "s.mp3"}]})")));
    ASSERT_EQ(answer->words.size(), 3);
    // One whole word and one single text are copied from different words, and then the answer is
    // destroyed. Each must keep its characters alive by itself; a plain view into the answer's
    // memory would dangle after the reset.
    LearningWordData kept = answer->words[1];
    const QString word = answer->words[2].word();
    answer.reset();
    // Characters freed too early are written over here.
    std::vector<QString> fill;
    // The lengths run from 1 to 100 forty times over, so that freed blocks of many sizes get used
    // again. The vector keeps the strings alive, so they can't just reuse one another's memory.
    for (int i = 0; i < 4000; ++i)
        fill.push_back(QString(i % 100 + 1, QLatin1Char('#')));
    EXPECT_EQ(kept.wordId(), QStringLiteral("2"));
    EXPECT_EQ(kept.word(), QStringLiteral(u"кот"));
    EXPECT_EQ(kept.translation(), QStringLiteral(u"猫"));
    EXPECT_EQ(kept.description(), QStringLiteral(""));
    EXPECT_FALSE(kept.explanation().has_value());
    EXPECT_EQ(kept.exampleTranslation(), QStringLiteral(u"这是猫。"));
    EXPECT_EQ(word, QStringLiteral(u"сок"));

    const LearningWordsResponse two = LearningWordsResponse::fromJson(parse(R"({"words": [
        {"id": "1", "word": "дом", "translation": "房子"}, {"id": "2", "word": "кот", "translation": "猫"}]})"));
    // The copy may share text storage with two.words[0], so the setters must detach before
    // writing. The new texts differ in length from the old ones, and both the original and its
    // neighbour must read as before.
    LearningWordData changed = two.words[0];
    changed.setWord(QStringLiteral(u"большой дом"));
    changed.setPronunciation(QStringLiteral(""));
    changed.setTranslation(QString());
    EXPECT_EQ(changed.word(), QStringLiteral(u"большой дом"));
    EXPECT_EQ(changed.pronunciation(), QStringLiteral(""));
    EXPECT_EQ(changed.wordId(), QStringLiteral("1"));
    EXPECT_EQ(two.words[0].word(), QStringLiteral(u"дом"));
    EXPECT_EQ(two.words[0].translation(), QStringLiteral(u"房子"));
    EXPECT_FALSE(two.words[0].pronunciation().has_value());
    EXPECT_EQ(two.words[1].wordId(), QStringLiteral("2"));
    EXPECT_EQ(two.words[1].word(), QStringLiteral(u"кот"));
    EXPECT_NE(changed, two.words[0]);
}

TEST(LearningWordData, TextsSetInCodeReadAndWriteAsTheyWereSet)
{
    struct Case {
        const char *key;
        // Pointers to the setter and getter let one loop run the same checks for six optional
        // texts. The key ties them to the JSON field, so a setter wired to the wrong field fails
        // at toJson.
        void (LearningWordData::*set)(OptionalText);
        OptionalText (LearningWordData::*get)() const;
    };
    const Case cases[] = {
        { "pronunciation", &LearningWordData::setPronunciation, &LearningWordData::pronunciation },
        { "explanation", &LearningWordData::setExplanation, &LearningWordData::explanation },
        { "description", &LearningWordData::setDescription, &LearningWordData::description },
        { "exampleSentence", &LearningWordData::setExampleSentence, &LearningWordData::exampleSentence },
        { "exampleTranslation", &LearningWordData::setExampleTranslation, &LearningWordData::exampleTranslation },
        { "audioUrl", &LearningWordData::setAudioUrl, &LearningWordData::audioUrl },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // Absent, empty and 200 characters long: the last makes the stored texts grow well beyond
        // the short ones beside them.
        for (const OptionalText &value :
            { OptionalText(), OptionalText(QStringLiteral("")), OptionalText(QString(200, QLatin1Char('t'))) }) {
            LearningWordData w;
            // The order matters: the id is set before the text under test and the word after it.
            // The checks below then show that neither the earlier text is damaged nor the tested
            // one by the later change.
            w.setWordId(QStringLiteral("7"));
            (w.*c.set)(value);
            w.setWord(QStringLiteral(u"слово"));
            EXPECT_EQ((w.*c.get)(), value);
            EXPECT_EQ(w.toJson()[c.key], value ? Json(toStdString(*value)) : Json());
            EXPECT_EQ(w.wordId(), QStringLiteral("7"));
            EXPECT_EQ(w.word(), QStringLiteral(u"слово"));
        }
    }
    LearningWordData dated;
    EXPECT_FALSE(dated.lastReviewTime().has_value());
    const QDateTime at(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    dated.setLastReviewTime(at);
    EXPECT_EQ(dated.lastReviewTime(), at);
    // The time must survive being written as text and read back as the same instant; losing its
    // UTC mark could shift it by the local offset.
    EXPECT_EQ(LearningWordData::fromJson(dated.toJson()).lastReviewTime(), at);
    dated.setLastReviewTime(std::nullopt);
    EXPECT_TRUE(dated.toJson()["lastReviewTime"].is_null());
}

TEST(LearningWordsResponse, TheWordsOfALargeAnswerHoldLittleBesideTheirRecords)
{
    // Six texts of their own and a one-option list per word held 400 bytes a word beside the
    // list's own room, twice the word's text in the answer; a block of each word's own, 118.
    const std::string word = R"({"wordId":"w123456","word":"слово","translation":"词","pronunciation":"слóво",)"
                             R"("partOfSpeech":"noun","examples":"Это слово.","exampleTranslation":"这是词。"})";
    std::string text = R"({"words":[)";
    // Enough words that what another thread of the test allocates meanwhile is lost in their sum.
    constexpr int count = 10000;
    for (int i = 0; i < count; ++i)
        text += (i ? "," : "") + word;
    text += "]}";
    // Parsed before the first measurement and alive until after the second, so the JSON tree adds
    // nothing to the difference.
    const Json data = Json::parse(text);
    // The list's room is mapped apart (hblkhd), the words' texts come from the heap (uordblks).
    const auto inUse = [] {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    // Gives free heap memory back to the system first, so that leftovers of earlier work disturb
    // the reading less. These calls belong to glibc.
    malloc_trim(0);
    const std::size_t before = inUse();
    const LearningWordsResponse r = LearningWordsResponse::fromJson(data);
    const std::size_t held = inUse() - before;
    ASSERT_EQ(r.words.size(), count);
    EXPECT_EQ(r.words.last().exampleTranslation(), QStringLiteral(u"这是词。"));
    EXPECT_EQ(r.words.last().options().first().explanation, QStringLiteral("词性: noun"));
    // The list's own room is taken off by capacity, not size, because it may have reserved more
    // than it uses. With 104-byte records and a capacity of 10000 that is 1,040,000 bytes; if
    // 2,080,000 were held, 104 a word would remain, just within the limit.
    const std::size_t perWord = (held - std::size_t(r.words.capacity()) * sizeof(LearningWordData)) / count;
    EXPECT_LE(perWord, 104u) << perWord << " bytes a word beside the list";
}

TEST(LearningWordsModelFactory, EnvelopesKeepTheirCodeWhateverTheData)
{
    // The envelope is well formed and just the list inside is not. The failure stays in the data,
    // which becomes an empty answer, while the code 2000 is passed on.
    const Json malformed = parse(R"({"success": true, "code": 2000, "message": "ok", "data": {"words": "x"}})");
    const ApiResponse<LearningWordsResponse> a = LearningWordsModelFactory::fromJson(&malformed);
    EXPECT_EQ(a.code, 2000.0);
    ASSERT_TRUE(a.data.has_value());
    EXPECT_TRUE(a.data->words.isEmpty());

    const ApiResponse<LearningWordsResponse> none = LearningWordsModelFactory::fromJson(nullptr);
    EXPECT_EQ(none.code, -1.0);
    EXPECT_EQ(none.message, QStringLiteral("响应数据为空"));

    // A code given as text is not converted, so the envelope itself fails and gets -2, apart from
    // the -1 for no response at all. Data still holds an empty answer, so code that looks at the
    // words finds a list.
    const Json wrongEnvelope = parse(R"({"code": "2000", "message": 5})");
    const ApiResponse<LearningWordsResponse> broken = LearningWordsModelFactory::fromJson(&wrongEnvelope);
    EXPECT_EQ(broken.code, -2.0);
    EXPECT_EQ(broken.message, QStringLiteral("数据解析失败"));
    EXPECT_EQ(broken.success, false);
    EXPECT_EQ(broken.data, LearningWordsResponse::empty());
}

TEST(LearningProgress, BuiltFromRecords)
{
    // The current time is passed in, so the fallback for a record without a date can be compared
    // exactly.
    const QDateTime now = QDateTime(QDate(2025, 1, 2), QTime(3, 4));
    struct Case {
        const char *name;
        const char *json;
        bool built;
        qint64 learned, total;
        double fraction;
        qint64 review;
    };
    // progressPercentage is a fraction here: 5 of 20 gives 0.25 and 120 of 300 gives 0.4, where
    // the record's own total goes before the book's 20. A total of 0 gives 0.0 instead of a
    // division by zero. A numeric wordbookId is accepted, but without a wordbook, or with an empty
    // id, nothing is built.
    const Case cases[] = {
        { "word count of the book", R"({"learnedWordCount": 5, "wordbook": {"wordbookId": "b", "wordCount": 20}})",
            true, 5, 20, 0.25, 0 },
        { "empty book", R"({"learnedWordCount": 5, "wordbook": {"wordbookId": "b", "wordCount": 0}})", true, 5, 0, 0.0,
            0 },
        { "record total wins", R"({"totalCount": 300, "learnedWordCount": 120, "todayReviewCount": 15,
            "wordbook": {"wordbookId": 9, "wordCount": 20}})",
            true, 120, 300, 0.4, 15 },
        { "no wordbook", R"({"learnedWordCount": 5})", false, 0, 0, 0, 0 },
        { "empty id", R"({"wordbook": {"wordbookId": ""}})", false, 0, 0, 0, 0 },
    };
    for (const Case &c : cases) {
        const std::optional<LearningProgress> p = LearningProgress::fromRecord(record(c.json), now);
        ASSERT_EQ(p.has_value(), c.built) << c.name;
        if (!p)
            continue;
        EXPECT_EQ(p->learnedWords, c.learned) << c.name;
        EXPECT_EQ(p->totalWords, c.total) << c.name;
        EXPECT_DOUBLE_EQ(p->progressPercentage, c.fraction) << c.name;
        EXPECT_EQ(p->wordReviewCount, c.review) << c.name;
        EXPECT_EQ(p->lastStudyTime, now) << c.name;
    }
    // A date in the record takes precedence over the time passed in, and a space between date and
    // time is accepted.
    const auto dated = LearningProgress::fromRecord(
        record(R"({"updatedAt": "2024-03-04 05:06:07", "wordbook": {"wordbookId": "b"}})"), now);
    EXPECT_EQ(dated->lastStudyTime, QDateTime(QDate(2024, 3, 4), QTime(5, 6, 7)));
    EXPECT_EQ(dated->toJson().size(), 7u);
    EXPECT_EQ(learningEmptyReasonText(LearningEmptyReason::noReviewContent),
        QStringLiteral("LearningEmptyReason.noReviewContent"));
}

TEST(WordbookWordRecords, WordsPagesAndBodies)
{
    const RerororWord w = RerororWord::fromJson(parse(R"({"id": "w1", "word": "кот"})"));
    EXPECT_EQ(w.wordId, QStringLiteral("w1"));
    // Unlike LearningWordData, a missing translation is written as "" and not as null. Comparing
    // the dumped text also fixes the order of the keys.
    EXPECT_EQ(w.toJson().dump(), R"({"id":"w1","word":"кот","translation":""})");
    EXPECT_EQ(RerororWord::fromJson(parse(R"({"wordId": "a", "id": "b"})")).wordId, QStringLiteral("a"));
    EXPECT_THROW(RerororWord::fromJson(parse(R"({"word": 3})")), JsonDecodeError);

    // An empty object is a valid page: number 1 of 1, with 20 as the page size. The other pages'
    // flags are false, so a caller would not try to move on.
    const WordbookWordsResponse empty = WordbookWordsResponse::fromJson(Json::object());
    EXPECT_TRUE(empty.words.isEmpty());
    EXPECT_EQ(empty.totalCount, 0);
    EXPECT_EQ(empty.currentPage, 1);
    EXPECT_EQ(empty.pageSize, 20);
    EXPECT_EQ(empty.totalPages, 1);
    EXPECT_FALSE(empty.hasNext || empty.hasPrevious);
    EXPECT_TRUE(empty.wordbookInfo.title.isEmpty());

    const WordbookWordsResponse page = WordbookWordsResponse::fromJson(parse(
        R"({"words": [{"wordId": "12", "word": "дом", "examples": "Дом.", "tags": ["a"]}], "totalCount": 41, "hasNext": true,
            "wordbookInfo": {"title": "基础"}})"));
    ASSERT_EQ(page.words.size(), 1);
    EXPECT_EQ(page.words[0].wordId, QStringLiteral("12"));
    EXPECT_EQ(page.words[0].examples, QStringLiteral("Дом."));
    EXPECT_EQ(page.wordbookInfo.title, QStringLiteral("基础"));
    // Here one bad element refuses the whole page, whereas LearningWordsResponse drops it and
    // keeps the rest. Callers have to be ready for the exception.
    EXPECT_THROW(WordbookWordsResponse::fromJson(parse(R"({"words": [1]})")), JsonDecodeError);
    EXPECT_THROW(WordbookWordsResponse::fromJson(parse(R"({"hasNext": 1})")), JsonDecodeError);

    // The true given in code comes out as "chinese":false, so the member and the wire key must not
    // be taken for the same flag.
    EXPECT_EQ((RerororWordSearchRequest{ QStringLiteral("дом"), true }).toJson().dump(),
        R"({"keyword":"дом","chinese":false})");
    // The ids go out in the order given, "2" before "1"; they are not sorted.
    EXPECT_EQ((AddWordsToWordbookRequest{ QStringLiteral("b"), { QStringLiteral("2"), QStringLiteral("1") } })
                  .toJson()
                  .dump(),
        R"({"wordbookId":"b","wordIds":["2","1"]})");
}
