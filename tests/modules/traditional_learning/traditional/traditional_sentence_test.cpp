/*
 * Checks the sentence exercise of the traditional mode in three layers: splitting a sentence into
 * words, building a fill-in exercise and its word bank, and running one exercise from start to
 * close. The first tests need only data and a seeded random source. The flow tests also use the
 * manual clock of ControllerHarness, since closing and the speech preload both depend on time.
 * Nothing timed happens there until a test advances that clock, and speech calls need a turn of
 * the event loop before they can be seen.
 */
#include "modules/traditional_learning/services/traditional_learning_sentence_service.h"
#include "modules/traditional_learning/widgets/sentence_reconstruction_widget.h"
#include "support/controller_harness.h"
#include "support/doubles/fake_speech.h"
#include "support/log_capture.h"
#include "widgets/effects/effect_random.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// The words are distinct and joined by one space, so splitting gives back exactly `words` pieces:
// 3 gives "слово0 слово1 слово2".
QString traditionalSentenceOf(int words)
{
    QStringList parts;
    for (int i = 0; i < words; ++i)
        parts.append(QStringLiteral("слово%1").arg(i));
    return parts.join(QLatin1Char(' '));
}

} // namespace

TEST(TraditionalSentenceSplitTest, PiecesAndPositions)
{
    struct Case {
        QString sentence;
        QStringList texts;
    };
    // A run of spaces, tabs or line breaks counts as one separator and punctuation stays on its
    // word. Text without words gives an empty list, not one empty piece.
    const QList<Case> cases = {
        { QStringLiteral("a  b c"), { "a", "b", "c" } },
        { QStringLiteral("a \t b"), { "a", "b" } },
        { QStringLiteral("Я пью сок."), { "Я", "пью", "сок." } },
        { QStringLiteral("  одно  "), { "одно" } },
        { QStringLiteral(" \n "), {} },
        { QString(), {} },
    };
    for (const Case &c : cases) {
        const QList<SentenceWord> words = SentenceReconstructionData::splitSentence(c.sentence);
        QStringList texts;
        // The index counts words, not characters: in "a  b c" the word b has index 1 although it
        // stands at character 3.
        for (int i = 0; i < words.size(); ++i) {
            texts.append(words.at(i).text);
            EXPECT_EQ(words.at(i).originalIndex, i);
            EXPECT_FALSE(words.at(i).isBlank);
        }
        EXPECT_EQ(texts, c.texts) << c.sentence.toStdString();
    }
}

TEST(TraditionalSentenceServiceTest, BlankCountsStayInTheirRange)
{
    struct Case {
        int words;
        int low;
        int high;
    };
    // Each row is words, lowest and highest blank count. One word can only give one blank; five
    // words give 2 or 3, and from six on the count stays within 2 to 4 for the lengths tried.
    const QList<Case> cases = { { 1, 1, 1 }, { 3, 2, 2 }, { 4, 2, 2 }, { 5, 2, 3 }, { 6, 2, 4 }, { 10, 2, 4 } };
    for (const Case &c : cases) {
        // The seed comes from the word count, so each case repeats the same draws from run to run.
        TraditionalLearningSentenceService service(nullptr, std::make_shared<EffectRandom>(quint32(c.words)));
        QSet<int> counts;
        for (int run = 0; run < 200; ++run) {
            const SentenceReconstructionData data = service.buildFillInBlank(traditionalSentenceOf(c.words), {});
            const int n = int(data.blankIndices.size());
            EXPECT_GE(n, c.low);
            EXPECT_LE(n, c.high);
            // A set drops duplicates, so its size equals n only when no position was drawn twice.
            EXPECT_EQ(QSet<int>(data.blankIndices.begin(), data.blankIndices.end()).size(), n) << "distinct positions";
            for (int i : data.blankIndices)
                EXPECT_TRUE(data.words.at(i).isBlank);
            counts.insert(n);
        }
        // The bounds alone would also accept a constant count. For ten words the set must hold 4 -
        // 2 + 1 = 3 different counts.
        EXPECT_EQ(counts.size(), c.high - c.low + 1) << "every count in range occurs, " << c.words << " words";
    }
}

TEST(TraditionalSentenceServiceTest, DistractorBankHoldsTheBlanksAndUpToThreeOthers)
{
    EffectRandom random(9);
    TraditionalLearningSentenceService service(nullptr, std::make_shared<EffectRandom>(4));
    for (int words : { 5, 12 }) {
        const SentenceReconstructionData data = service.buildFillInBlank(traditionalSentenceOf(words), {});
        const QList<SentenceWord> bank = data.getDistractorWords(random);
        // Five words with 2 blanks leave 3 others, with 3 blanks only 2, so the bank holds 5
        // either way. Twelve words always leave enough for three others.
        EXPECT_EQ(bank.size(), data.blankIndices.size() + qMin<qsizetype>(3, words - data.blankIndices.size()));
        for (const SentenceWord &blank : data.getBlankWords())
            EXPECT_TRUE(bank.contains(blank));
    }
}

class TraditionalSentenceFlowTest : public ControllerHarness { };

TEST_F(TraditionalSentenceFlowTest, StartCompleteAndSkip)
{
    auto speech = std::make_shared<FakeSpeech>();
    TraditionalLearningSentenceService service(speech, std::make_shared<EffectRandom>(2));
    LearningWordData word;
    word.setWord(QStringLiteral("сок"));
    EXPECT_FALSE(service.startSentenceReconstruction(word)) << "no example";
    // Spaces pass as a non-empty example but split into no words, so the start has to be refused
    // as well.
    word.setExampleSentence(QStringLiteral("   "));
    EXPECT_FALSE(service.startSentenceReconstruction(word)) << "an example without words";
    word.setExampleSentence(QStringLiteral("Я пью сок."));
    ASSERT_TRUE(service.startSentenceReconstruction(word));
    EXPECT_TRUE(service.showSentenceReconstruction.value());
    ASSERT_TRUE(service.currentSentenceData.value());
    EXPECT_EQ(service.currentSentenceData.value()->translation, QString()) << "no translation: empty hint";

    service.playSentenceAudio();
    testsupport::spinEvents(0);
    ASSERT_FALSE(speech->spoken.isEmpty());
    EXPECT_EQ(speech->spoken.last().text, QStringLiteral("Я пью сок."));

    // Counts the continuations of every completion and skip below, so a second run of one of them
    // shows up.
    int done = 0;
    service.onSentenceReconstructionCompleted({ true, 4 }, [&done] { ++done; });
    // Stops one millisecond before the pause ends: the exercise is still open and its result is
    // set.
    clock->clock.advance(TraditionalLearningSentenceService::closeDelayMs - 1);
    EXPECT_TRUE(service.showSentenceReconstruction.value());
    EXPECT_TRUE(service.sentenceResult.value());
    // A skip during the pause closes at once; the continuation runs once.
    service.skipSentenceReconstruction([&done] { ++done; });
    EXPECT_FALSE(service.showSentenceReconstruction.value());
    EXPECT_FALSE(service.currentSentenceData.value());
    // Passes the moment at which the first completion would have closed the exercise. Its
    // continuation must not run then, or done would be 2.
    clock->clock.advance(10);
    EXPECT_EQ(done, 1);

    ASSERT_TRUE(service.startSentenceReconstruction(word));
    // A wrong result closes the exercise after the same pause and runs its continuation too.
    service.onSentenceReconstructionCompleted({ false, 1 }, [&done] { ++done; });
    clock->clock.advance(TraditionalLearningSentenceService::closeDelayMs);
    EXPECT_FALSE(service.showSentenceReconstruction.value());
    EXPECT_EQ(done, 2);
}

TEST_F(TraditionalSentenceFlowTest, TheExerciseWaitsTenSecondsForItsWordsSpeechOnlyToLogTheOutcome)
{
    struct Case {
        const char *name;
        qint64 preloadMs;
        bool result;
        bool throws;
        const char *line; // the one outcome line
    };
    // Three words are preloaded, hence the totals of 3. A word that answers false and a word that
    // throws both count as not loaded; the 12'000 ms case outlasts the wait.
    const Case cases[] = {
        { "all loaded", 100, true, false, "音频预加载完成: 3/3" },
        { "none loaded", 100, false, false, "音频预加载完成: 0/3" },
        { "every word fails", 100, true, true, "音频预加载完成: 0/3" },
        { "too slow", 12'000, true, false, "音频预加载超时" },
    };
    SentenceReconstructionData data;
    data.originalSentence = QStringLiteral("Я пью сок.");
    data.words = SentenceReconstructionData::splitSentence(data.originalSentence);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto speech = std::make_shared<FakeSpeech>();
        speech->preloadMs = c.preloadMs;
        speech->preloadResult = c.result;
        speech->throwOnPreload = c.throws;
        LogCapture log;
        // Adds up both kinds of outcome line, so a completion logged after a timeout would give 2.
        auto outcome = [&log] {
            return log.countStartingWith(QStringLiteral("音频预加载完成: "))
                + log.countStartingWith(QStringLiteral("音频预加载超时"));
        };
        {
            // The view is destroyed at the end of this block, before the clock moves, so the
            // outcome has to be logged without it.
            SentenceReconstructionWidget view(data, {}, {}, speech, std::make_shared<EffectRandom>(1));
            testsupport::spinEvents(0);
            EXPECT_EQ(speech->preloadedTexts(), (QStringList{ "Я", "пью", "сок." })) << "all at once";
            EXPECT_EQ(outcome(), 0) << "the view never waits for them";
        }
        // One millisecond short of the wait: the 100 ms cases have reported, the slow one has not.
        clock->clock.advance(SentenceReconstructionWidget::preloadWaitMs - 1);
        testsupport::spinEvents(0);
        const bool early = c.preloadMs < SentenceReconstructionWidget::preloadWaitMs;
        EXPECT_EQ(outcome(), early ? 1 : 0);
        clock->clock.advance(1);
        testsupport::spinEvents(0);
        EXPECT_EQ(log.countStartingWith(QString::fromUtf8(c.line)), 1);
        // With a ten-second wait the clock now stands at 15'000 ms, past the slow preload's end as
        // well.
        clock->clock.advance(5'000);
        testsupport::spinEvents(0);
        EXPECT_EQ(outcome(), 1) << "one outcome, whatever comes late";
        EXPECT_EQ(log.countContaining(QStringLiteral("speech server failed")) > 0, c.throws)
            << "a failing word is logged";
    }
}
