/*
 * Checks the pronunciation module from its fixed content up to playback, rule filters and the
 * quiz. The fixture creates the controller on demand in the global container and gives it a speech
 * double, while a second double stands in for the recordings. Tests set up the doubles, start an
 * action, then move a fake clock and turn the event loop, so pauses and polls pass without real
 * waiting. Playback is judged by what the doubles recorded and by the controller's state and
 * toasts. The last test uses no doubles and reads the bundled recordings.
 */
#include "framework/container.h"
#include "framework/platform/asset_audio_player.h"
#include "modules/alphabet/alphabet_controller.h"
#include "modules/pronunciation/pronunciation_binding.h"
#include "modules/pronunciation/pronunciation_controller.h"
#include "modules/pronunciation/services/pronunciation_audio_mapper.h"
#include "modules/pronunciation/services/pronunciation_service.h"
#include "support/controller_harness.h"
#include "support/doubles/fake_asset_audio.h"
#include "support/doubles/fake_speech.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QSet>

#include <memory>

namespace {

// Keeps the order of the rules, so comparing the joined ids checks the sequence as well as the
// content.
QStringList ruleIds(const QList<PronunciationRule> &rules)
{
    QStringList out;
    for (const PronunciationRule &r : rules)
        out << r.id;
    return out;
}

class PronunciationControllerTest : public ControllerHarness {
protected:
    // Registers what is missing and returns the shared instance, so repeated calls in a test reach
    // the same controller. After a test removes the controller, the next call creates a new one.
    // The service is registered first, so it is already in the container when the controller is
    // built.
    PronunciationController &controller()
    {
        fw::Container &container = fw::Container::instance();
        if (!container.isRegistered<PronunciationService>())
            container.put<PronunciationService>(std::make_unique<PronunciationService>());
        if (!container.isRegistered<PronunciationController>())
            container.put<PronunciationController>(std::make_unique<PronunciationController>(speech));
        return container.find<PronunciationController>();
    }

    // Runs pending events without moving the clock, which lets started tasks go on up to their
    // next wait.
    void turn() { testsupport::spinEvents(0); }
    void advance(qint64 ms)
    {
        // Moving the clock only makes timers due; the turn after it lets the code that waited on
        // them run.
        clock->clock.advance(ms);
        turn();
    }

    /// Answers the current question with option `id` and lets the two-second step run.
    void answer(PronunciationController &c, const QString &id)
    {
        c.selectAnswer(id);
        c.submitAnswer();
        advance(PronunciationController::resultShowMs);
    }

    // Shared with the controller, so a test can change how speech behaves and read what was spoken
    // while the controller uses it.
    std::shared_ptr<FakeSpeech> speech = std::make_shared<FakeSpeech>();
    FakeAssetAudio audio;
};

TEST_F(PronunciationControllerTest, TheSyllableTableHoldsTheBuiltInCombinations)
{
    const QList<PronunciationCombination> list = PronunciationService().getPronunciationCombinations();
    ASSERT_EQ(list.size(), 130);
    QSet<QString> distinct;
    for (const PronunciationCombination &c : list) {
        distinct.insert(c.syllable);
        EXPECT_EQ(c.syllable, c.consonant + c.vowel);
        // The consonant decides before the vowel. ч and щ are soft with every vowel and ц, ж and ш
        // are hard with every vowel; for the others я and ё make the syllable soft. So чо is soft
        // despite о, and бя is soft only through я.
        const bool alwaysSoft = c.consonant == QStringLiteral("ч") || c.consonant == QStringLiteral("щ");
        const bool alwaysHard = QStringLiteral("цжш").contains(c.consonant);
        const bool softVowel = c.vowel == QStringLiteral("я") || c.vowel == QStringLiteral("ё");
        EXPECT_EQ(c.isSoft, alwaysSoft || (!alwaysHard && softVowel)) << c.syllable.toStdString();
    }
    // A set drops duplicates, so the same count as the list proves that no syllable occurs twice.
    EXPECT_EQ(distinct.size(), 130);
    // The indexes fit seven entries for each of the first fifteen consonants: 15 x 7 = 105, where
    // ца stands. The other five consonants have five entries each, so ща stands at 125 and ще ends
    // the table at 129.
    const struct {
        int index;
        const char *syllable;
        const char *ipa;
        bool soft;
    } rows[] = {
        { 0, "ба", "[ba]", false },
        { 5, "бя", "[bʲa]", true },
        { 6, "бё", "[bʲo]", true },
        { 7, "да", "[da]", false },
        { 104, "хё", "[xʲo]", true },
        { 105, "ца", "[tsa]", false },
        { 113, "жы", "[ʐy]", false },
        { 116, "чо", "[ʨo]", true },
        { 124, "шэ", "[ʂe]", false },
        { 125, "ща", "[ɕːa]", true },
        { 128, "щи", "[ɕːi]", true },
        { 129, "ще", "[ɕːe]", true },
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.syllable);
        EXPECT_EQ(list.at(r.index).syllable, QString::fromUtf8(r.syllable));
        EXPECT_EQ(list.at(r.index).ipa, QString::fromUtf8(r.ipa));
        EXPECT_EQ(list.at(r.index).isSoft, r.soft);
    }
    // Each consonant and each vowel appears once, in the order in which the list first uses it. и
    // and е close the columns because they come with щ at the end of the table.
    EXPECT_EQ(PronunciationController::tableRows(list).join(QString()), QStringLiteral("бдскмнрлвптгзфхцжчшщ"));
    EXPECT_EQ(PronunciationController::tableColumns(list).join(QString()), QStringLiteral("аоуыэяёие"));
}

TEST_F(PronunciationControllerTest, RulesAndQuestionsCarryTheirTextsExactly)
{
    const PronunciationService service;
    const QList<PronunciationRule> rules = service.getPronunciationRules();
    ASSERT_EQ(rules.size(), 10);
    EXPECT_EQ(ruleIds(rules).join(QLatin1Char(',')), QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
    for (const PronunciationRule &r : rules) {
        // Rules 9 and 10 have no examples; each of the other eight has three.
        EXPECT_EQ(r.examples.size(), r.id == QStringLiteral("9") || r.id == QStringLiteral("10") ? 0 : 3);
        EXPECT_TRUE(r.content.endsWith(QLatin1Char('\n'))) << r.id.toStdString();
    }
    EXPECT_EQ(rules.at(3).description, QStringLiteral("硬音符(ъ)和软音符(ь)的作用"));
    EXPECT_EQ(rules.at(9).category, RuleCategory::special);
    EXPECT_EQ(rules.at(9).level, 5);
    EXPECT_TRUE(rules.at(0).content.startsWith(QStringLiteral("俄语有10个元音字母，分为硬元音和软元音：\n\n硬元音：а, "
                                                              "о, у, ы, э\n- а: 发音如英语的[a]，如\"мама\"(妈妈)\n")));
    EXPECT_EQ(rules.at(6).examples.at(2).text, QStringLiteral("дом [dom] → дома [dama]"));
    EXPECT_EQ(rules.at(6).examples.at(2).translation, QStringLiteral("房子 → 房子(复数)"));

    const QList<PronunciationQuestion> questions = service.getPracticeQuestions();
    ASSERT_EQ(questions.size(), 20);
    for (int i = 0; i < 20; ++i) {
        const PronunciationQuestion &q = questions.at(i);
        EXPECT_EQ(q.id, QString::number(i + 1));
        ASSERT_EQ(q.options.size(), 4);
        QString ids;
        QString correct;
        for (const QuestionOption &o : q.options) {
            ids += o.id;
            // The ids of all options marked right are joined, so a question with two right options
            // would give two letters and one with none an empty text. Equality with a single
            // letter proves exactly one. It is A for questions 1 to 17 and B for 18 to 20, which
            // the quiz test relies on.
            if (o.isCorrect)
                correct += o.id;
        }
        EXPECT_EQ(ids, QStringLiteral("ABCD"));
        EXPECT_EQ(correct, i < 17 ? QStringLiteral("A") : QStringLiteral("B")) << q.id.toStdString();
    }
    EXPECT_EQ(questions.at(8).question, QStringLiteral("单词\"мама\"的发音是?"));
    EXPECT_EQ(questions.at(5).question, QStringLiteral("以下哪个字母组合的发音是[pʲe]?"));
    // Every call builds new content.
    EXPECT_EQ(service.getPracticeQuestions(), questions);
}

TEST_F(PronunciationControllerTest, TheMapperNamesEachSyllablesRecordings)
{
    // The order of the paths matters, as playback tries them in turn. ба has its mp3 first, while
    // the other syllables here have the wav first. Case is ignored. Text that is not a syllable of
    // the table gives no paths, and that includes ця, which only looks like one.
    const struct {
        const char *text;
        QStringList paths;
    } cases[] = {
        { "ба", { QStringLiteral("rupd/б/ba.mp3"), QStringLiteral("rupd/б/ba.wav") } },
        { "БА", { QStringLiteral("rupd/б/ba.mp3"), QStringLiteral("rupd/б/ba.wav") } },
        { "ля", { QStringLiteral("rupd/л/lya.wav"), QStringLiteral("rupd/л/lya.mp3") } },
        { "ще", { QStringLiteral("rupd/щ/shche.wav"), QStringLiteral("rupd/щ/shche.mp3") } },
        { "хё", { QStringLiteral("rupd/х/khyo.wav"), QStringLiteral("rupd/х/khyo.mp3") } },
        { "жы", { QStringLiteral("rupd/ж/zhy.wav"), QStringLiteral("rupd/ж/zhy.mp3") } },
        { "мама", {} },
        { "以下哪个字母组合的发音是[pa]?", {} },
        { "", {} },
        { "ця", {} },
    };
    for (const auto &k : cases)
        EXPECT_EQ(PronunciationAudioMapper::getAudioPaths(QString::fromUtf8(k.text)), k.paths) << k.text;
    // Links the mapper to the syllable table: a combination without its two paths would be passed
    // over in playback without any error.
    for (const PronunciationCombination &c : PronunciationService().getPronunciationCombinations())
        EXPECT_EQ(PronunciationAudioMapper::getAudioPaths(c.syllable).size(), 2) << c.syllable.toStdString();
}

TEST_F(PronunciationControllerTest, RuleFiltersCombineCategoryAndLevel)
{
    // Level 0 means no limit by level, and the basic category does not narrow the list at all:
    // with level 4 it gives rule 8, which is advanced, and rule 9, which is special. The advanced
    // category with level 5 is empty because rule 10, at level 5, is special.
    PronunciationController &c = controller();
    const struct {
        RuleCategory category;
        int level;
        const char *ids;
    } cases[] = {
        { RuleCategory::basic, 0, "1,2,3,4,5,6,7,8,9,10" },
        { RuleCategory::advanced, 0, "6,7,8" },
        { RuleCategory::special, 0, "9,10" },
        { RuleCategory::basic, 2, "3,4,5" },
        { RuleCategory::basic, 4, "8,9" },
        { RuleCategory::advanced, 5, "" },
    };
    for (const auto &k : cases) {
        // Both filters are set for each row, since the controller keeps them from one row to the
        // next.
        c.switchRuleCategory(k.category);
        c.switchDifficulty(k.level);
        EXPECT_EQ(ruleIds(c.filteredRules()).join(QLatin1Char(',')), QString::fromUtf8(k.ids)) << k.level;
    }
    // The last row left filters that match no rule, yet rule 7 is found: the lookup by id does not
    // depend on the filters.
    EXPECT_EQ(c.ruleById(QStringLiteral("7"))->title, QStringLiteral("重音规则"));
    EXPECT_FALSE(c.ruleById(QStringLiteral("11")));
    EXPECT_FALSE(c.ruleById(QString()));
}

TEST_F(PronunciationControllerTest, ASyllablePlaysItsRecordingAndASecondTapStopsIt)
{
    // Only the wav exists, while the mapper names the mp3 first for ба, so the test covers the
    // step to the second path.
    audio.addAsset(QStringLiteral("rupd/б/ba.wav"));
    PronunciationController &c = controller();
    runTask(c.playPronunciation(QStringLiteral("ба")));
    // The first path is missing; the second is found and played.
    EXPECT_EQ(audio.played, QStringList{ QStringLiteral("rupd/б/ba.wav") });
    EXPECT_TRUE(c.isPlayingAudio());
    EXPECT_EQ(c.currentPlayingText(), QStringLiteral("正在播放: ба"));

    runTask(c.playPronunciation(QStringLiteral("ба")));
    EXPECT_FALSE(c.isPlayingAudio());
    // The second tap on the same text stopped the sound and started none. The third tap finds
    // nothing playing and starts it again.
    EXPECT_EQ(audio.played.size(), 1);
    runTask(c.playPronunciation(QStringLiteral("ба")));
    EXPECT_EQ(audio.played.size(), 2);
    // The sound now ends by itself rather than by a stop, and that path must clear the state and
    // the text too.
    audio.finish();
    EXPECT_FALSE(c.isPlayingAudio());
    EXPECT_TRUE(c.currentPlayingText().isEmpty());
    EXPECT_TRUE(speech->spoken.isEmpty());
}

TEST_F(PronunciationControllerTest, AStaleCompletionNeverEndsALaterSound)
{
    // A player may or may not report an end when it is stopped. In either case, an end that
    // belongs to the first sound must not clear the state of the letter that started after it.
    for (bool completesOnStop : { false, true }) {
        SCOPED_TRACE(completesOnStop);
        audio.completesOnStop = completesOnStop;
        audio.allAssetsExist = true;
        PronunciationController &c = controller();
        runTask(c.playPronunciation(QStringLiteral("ба")));
        runTask(c.stopAudio());
        runTask(c.playLetterPronunciation(QStringLiteral("м")));
        EXPECT_EQ(audio.played.last(), QStringLiteral("audio/fayingtwo/М.m4a"));
        EXPECT_TRUE(c.isPlayingAudio());
        EXPECT_EQ(c.currentPlayingText(), QStringLiteral("正在播放: м"));
        // The controller is removed so that the next pass gets a new one. The list of played paths
        // belongs to the fixture and has to be emptied separately.
        fw::Container::instance().remove<PronunciationController>();
        audio.played.clear();
    }
}

TEST_F(PronunciationControllerTest, TextsWithoutRecordingsAreSpokenAndSpeechEndsThePlayingState)
{
    // The rate comes from the speech object's stored value, and the 0.4 must arrive with the
    // spoken item. The language is ru although most of the question is Chinese.
    speech->storedRate = 0.4;
    PronunciationController &c = controller();
    const QString question = QStringLiteral("单词\"мама\"的发音是?");
    runTask(c.playPronunciation(question));
    ASSERT_EQ(speech->spoken.size(), 1);
    EXPECT_EQ(speech->spoken.at(0).text, question);
    EXPECT_EQ(speech->spoken.at(0).language, QStringLiteral("ru"));
    EXPECT_EQ(speech->spoken.at(0).rate, 0.4);
    EXPECT_TRUE(audio.played.isEmpty());
    EXPECT_TRUE(c.isPlayingAudio());
    advance(speech->itemMs + 20);
    advance(20);
    EXPECT_FALSE(c.isPlayingAudio());

    // Speech that never starts playing counts as ended after 2 s, with no toast.
    speech->startsPlaying = false;
    runTask(c.playPronunciation(QStringLiteral("дом")));
    EXPECT_TRUE(c.isPlayingAudio());
    // The clock moves one poll at a time with a turn after each, so every poll can run before the
    // next one is due.
    for (int i = 0; i < PronunciationController::ttsStartPolls; ++i)
        advance(PronunciationController::ttsStartPollMs);
    EXPECT_FALSE(c.isPlayingAudio());
    EXPECT_EQ(toastsSaying(QStringLiteral("TTS播放失败")), 0);

    // An empty text is refused by speech.
    speech->failSpeak = true;
    runTask(c.playPronunciation(QString()));
    EXPECT_FALSE(c.isPlayingAudio());
    EXPECT_EQ(toastsSaying(QStringLiteral("TTS播放失败，请稍后重试")), 1);
}

// Speech that breaks shows the app's reason after the prefix; the engine's words stay in the log.
TEST_F(PronunciationControllerTest, BrokenSpeechSaysSoInTheAppsWords)
{
    PronunciationController &c = controller();
    speech->throwOnSpeak = true;
    runTask(c.playPronunciation(QStringLiteral("дом")));
    EXPECT_EQ(toastsSaying(QStringLiteral("TTS播放失败: 操作失败，请稍后重试")), 1);
    // The engine's own message must not reach the user.
    EXPECT_EQ(toastsSaying(QStringLiteral("speech engine failed")), 0);
    // The playing state has to be cleared on the exception path as well, or the screen would go on
    // showing a sound.
    EXPECT_FALSE(c.isPlayingAudio());
}

TEST_F(PronunciationControllerTest, LettersPlayTheLetterRecordingsOrShowTheError)
{
    PronunciationController &c = controller();
    // Exactly one file exists for each of the two letters, in different folders and formats, so
    // each letter has to be found at its own path.
    audio.addAsset(QStringLiteral("audio/zimump3/Б.mp3"));
    audio.addAsset(QStringLiteral("audio/fayingtwo/E_diaeresis.m4a"));
    runTask(c.playLetterPronunciation(QStringLiteral("б")));
    EXPECT_EQ(audio.played, QStringList{ QStringLiteral("audio/zimump3/Б.mp3") });
    runTask(c.stopAudio());
    // The headings name Ё by the letter table's stem, not by the letter.
    runTask(c.playLetterPronunciation(QStringLiteral("ё")));
    EXPECT_EQ(audio.played.last(), QStringLiteral("audio/fayingtwo/E_diaeresis.m4a"));
    runTask(c.stopAudio());

    // No recording of щ was added. Unlike a syllable or a text, a letter without a recording is
    // not handed to speech; the user gets an error toast.
    runTask(c.playLetterPronunciation(QStringLiteral("щ")));
    EXPECT_FALSE(c.isPlayingAudio());
    EXPECT_EQ(toastsSaying(QStringLiteral("字母音频播放失败，请检查文件是否存在")), 1);
    EXPECT_TRUE(speech->spoken.isEmpty());
}

TEST_F(PronunciationControllerTest, PlayAllRunsTheWholeTableWithPausesAndEndsWithTheToast)
{
    audio.allAssetsExist = true;
    PronunciationController &c = controller();
    // The sequence is started without waiting for its end, because the loop below has to finish
    // the sounds and move the clock while it runs.
    fw::fireAndForget(c.playAllCombinations(), QStringLiteral("test"));
    int pauses = 0;
    for (int i = 1; i <= 130; ++i) {
        turn();
        // The playing index counts from 1, so the syllable belonging to it is at i - 1. 0 is kept
        // for the state in which no sequence runs.
        ASSERT_EQ(c.currentPlayingIndex(), i);
        ASSERT_TRUE(c.isPlayingAll());
        ASSERT_EQ(audio.played.size(), i);
        EXPECT_EQ(c.currentPlayingText(),
            QStringLiteral("正在播放: %1 (%2/130)").arg(c.combinations().at(i - 1).syllable).arg(i));
        audio.finish();
        turn();
        if (i < 130) {
            // Nothing more plays before the pause is over.
            clock->clock.advance(PronunciationController::playAllPauseMs - 1);
            turn();
            EXPECT_EQ(audio.played.size(), i);
            advance(1);
            ++pauses;
        }
    }
    turn();
    // Pauses lie between sounds, so 130 syllables have 129 of them and the end follows the last
    // sound directly.
    EXPECT_EQ(pauses, 129);
    EXPECT_FALSE(c.isPlayingAll());
    EXPECT_FALSE(c.isPlayingAudio());
    EXPECT_EQ(c.currentPlayingIndex(), 0);
    // With every asset present the first path of each syllable is played, which is the mp3 for ба
    // and the wav for ще.
    EXPECT_EQ(audio.played.first(), QStringLiteral("rupd/б/ba.mp3"));
    EXPECT_EQ(audio.played.last(), QStringLiteral("rupd/щ/shche.wav"));
    EXPECT_EQ(toastsSaying(QStringLiteral("所有组合播放完成")), 1);
}

TEST_F(PronunciationControllerTest, AStoppedPlayAllPlaysNothingMoreWhetherOrNotTheStopReportsAnEnd)
{
    for (bool completesOnStop : { false, true }) {
        SCOPED_TRACE(completesOnStop);
        // Both kinds of player are covered: one that reports an end when stopped and one that
        // stays silent. The sequence waits for such an end, so the two cases leave the stopped run
        // in different places.
        audio.completesOnStop = completesOnStop;
        audio.allAssetsExist = true;
        audio.played.clear();
        PronunciationController &c = controller();
        fw::fireAndForget(c.playAllCombinations(), QStringLiteral("test"));
        turn();
        audio.finish();
        turn();
        advance(PronunciationController::playAllPauseMs);
        // Two sounds have played: the first syllable, which was finished, and the second, which
        // started after the pause.
        ASSERT_EQ(audio.played.size(), 2);
        // A tap during play-all stops it.
        fw::fireAndForget(c.playAllCombinations(), QStringLiteral("test"));
        turn();
        EXPECT_FALSE(c.isPlayingAll());
        // A new run may start at once; the old one must not play beside it.
        fw::fireAndForget(c.playAllCombinations(), QStringLiteral("test"));
        turn();
        // The two sounds of the first run and the first sound of the new run make 3. A first run
        // still alive would add more.
        EXPECT_EQ(audio.played.size(), 3);
        runTask(c.stopAllPlayback());
        // Five rounds of ending a sound and passing a full pause give either run the chance to go
        // on. The count has to stay at 3.
        for (int i = 0; i < 5; ++i) {
            audio.finish();
            turn();
            advance(PronunciationController::playAllPauseMs);
        }
        EXPECT_EQ(audio.played.size(), 3);
        EXPECT_FALSE(c.isPlayingAll());
        EXPECT_FALSE(c.isPlayingAudio());
        EXPECT_EQ(c.currentPlayingIndex(), 0);
        // A stopped run must not announce that everything was played.
        EXPECT_EQ(toastsSaying(QStringLiteral("所有组合播放完成")), 0);
        fw::Container::instance().remove<PronunciationController>();
    }
}

TEST_F(PronunciationControllerTest, TappingASyllableDuringPlayAllEndsItAndPlaysThatSyllable)
{
    audio.allAssetsExist = true;
    PronunciationController &c = controller();
    fw::fireAndForget(c.playAllCombinations(), QStringLiteral("test"));
    turn();
    // Unlike a second tap on the same syllable, this one has to do two things: end the sequence
    // and start its own sound.
    runTask(c.playPronunciation(QStringLiteral("ло")));
    EXPECT_FALSE(c.isPlayingAll());
    EXPECT_EQ(audio.played.last(), QStringLiteral("rupd/л/lo.wav"));
    EXPECT_EQ(c.currentPlayingText(), QStringLiteral("正在播放: ло"));
    advance(PronunciationController::playAllPauseMs * 3);
    // Two sounds in total, the first of the sequence and ло. Three pauses have passed, so the
    // ended sequence has not gone on.
    EXPECT_EQ(audio.played.size(), 2);
}

TEST_F(PronunciationControllerTest, MissingRecordingsAreSkippedByPlayAllAndLeavingStopsIt)
{
    PronunciationController &c = controller();
    fw::fireAndForget(c.playAllCombinations(), QStringLiteral("test"));
    turn();
    // No asset exists, so nothing plays, yet the index moves from 1 to 2 after the usual pause.
    // Missing syllables are not spoken in place of the recording either.
    EXPECT_EQ(c.currentPlayingIndex(), 1);
    advance(PronunciationController::playAllPauseMs);
    EXPECT_EQ(c.currentPlayingIndex(), 2);
    EXPECT_TRUE(audio.played.isEmpty());
    EXPECT_TRUE(speech->spoken.isEmpty());
    // Leaving the route while the sequence waits: it never reaches the released player.
    fw::Container::instance().remove<PronunciationController>();
    advance(PronunciationController::playAllPauseMs * 5);
    EXPECT_TRUE(audio.played.isEmpty());
    EXPECT_EQ(toastsSaying(QStringLiteral("所有组合播放完成")), 0);
}

TEST_F(PronunciationControllerTest, TheQuizCountsEachAnswerOnceAndFinishesAfterTwenty)
{
    PronunciationController &c = controller();
    // The fields are the current question counted from 1, the total, the right answers and the
    // wrong ones.
    EXPECT_EQ(c.practiceProgress(), (PracticeProgress{ 1, 20, 0, 0 }));
    // With no answers yet the accuracy is 0.0, so the division by the number of answers has to be
    // guarded.
    EXPECT_EQ(PronunciationController::accuracyText(c.practiceProgress()), QStringLiteral("0.0"));

    // Nothing selected: nothing happens.
    c.submitAnswer();
    EXPECT_FALSE(c.showResult());
    advance(PronunciationController::resultShowMs);
    EXPECT_EQ(c.practiceProgress().current, 1);

    // A second submit while the result shows does not count the question again.
    c.selectAnswer(QStringLiteral("A"));
    c.submitAnswer();
    EXPECT_TRUE(c.showResult());
    // While the result shows, neither the new choice nor the second submit may count: the progress
    // below has one right answer and no wrong one.
    c.selectAnswer(QStringLiteral("B"));
    c.submitAnswer();
    advance(PronunciationController::resultShowMs);
    EXPECT_EQ(c.practiceProgress(), (PracticeProgress{ 2, 20, 1, 0 }));
    EXPECT_EQ(c.currentQuestion()->id, QStringLiteral("2"));
    EXPECT_FALSE(c.selectedAnswer());
    EXPECT_EQ(toastsSaying(QStringLiteral("恭喜你答对了！")), 1);

    answer(c, QStringLiteral("C"));
    // The toast for a wrong answer gives the text of the right option, not its letter.
    EXPECT_EQ(toastsSaying(QStringLiteral("正确答案是: ма")), 1);
    // One right answer out of two gives 50.0.
    EXPECT_EQ(PronunciationController::accuracyText(c.practiceProgress()), QStringLiteral("50.0"));

    int right = 1;
    for (int i = 3; i <= 20; ++i) {
        // Every third question is answered wrongly with D, which is right nowhere; the others take
        // A up to question 17 and B from 18. Of questions 3 to 20, six (3, 6, 9, 12, 15, 18) are
        // wrong and twelve right. With the first two questions that makes 13 right and 7 wrong.
        const bool takeRight = i % 3 != 0;
        answer(c, takeRight ? (i >= 18 ? QStringLiteral("B") : QStringLiteral("A")) : QStringLiteral("D"));
        right += takeRight ? 1 : 0;
    }
    EXPECT_FALSE(c.currentQuestion());
    // The counter goes one past the total to 21, and this marks the finished quiz: there is no
    // current question, and the answer below changes nothing.
    EXPECT_EQ(c.practiceProgress(), (PracticeProgress{ 21, 20, right, 20 - right }));
    c.selectAnswer(QStringLiteral("A"));
    c.submitAnswer();
    advance(PronunciationController::resultShowMs);
    EXPECT_EQ(c.practiceProgress().current, 21);
}

TEST_F(PronunciationControllerTest, AResetOrLeavingDuringTheResultCancelsThePendingStep)
{
    PronunciationController &c = controller();
    c.selectAnswer(QStringLiteral("A"));
    c.submitAnswer();
    c.resetPractice();
    EXPECT_FALSE(c.showResult());
    // The submit had scheduled a step to the next question. If the reset left it pending, the
    // clock would now carry the new round to question 2.
    advance(PronunciationController::resultShowMs);
    EXPECT_EQ(c.practiceProgress(), (PracticeProgress{ 1, 20, 0, 0 }));
    EXPECT_EQ(c.currentQuestion()->id, QStringLiteral("1"));

    c.selectAnswer(QStringLiteral("A"));
    c.submitAnswer();
    // The controller goes away while its step is still waiting. After the clock has passed that
    // time, no timer may be left.
    fw::Container::instance().remove<PronunciationController>();
    advance(PronunciationController::resultShowMs);
    EXPECT_EQ(clock->clock.pendingTimers(), 0);
}

TEST_F(PronunciationControllerTest, TheQuizPlayButtonSpeaksTheQuestionsRerororTarget)
{
    const QList<PronunciationQuestion> qs = PronunciationService().getPracticeQuestions();
    EXPECT_EQ(PronunciationController::questionTarget(qs.at(0)), QStringLiteral("па"));
    // This question names only the sound [pʲe] and holds no Cyrillic letters, so its target cannot
    // be read from the question text. The question about мама quotes its word in the text.
    EXPECT_EQ(PronunciationController::questionTarget(qs.at(5)), QStringLiteral("пе"));
    EXPECT_EQ(PronunciationController::questionTarget(qs.at(8)), QStringLiteral("мама"));
    EXPECT_EQ(PronunciationController::questionTarget(qs.at(18)), QStringLiteral("молоко"));
}

TEST_F(PronunciationControllerTest, ASecondBindingKeepsTheHubsController)
{
    PronunciationBinding::dependencies({});
    PronunciationController &first = fw::Container::instance().find<PronunciationController>();
    // The tab is a mark on the first instance. A controller created anew by the second binding
    // would have another address and would have lost the chosen tab.
    first.switchTab(2);
    PronunciationBinding::dependencies({});
    EXPECT_EQ(&fw::Container::instance().find<PronunciationController>(), &first);
    EXPECT_EQ(first.currentTab(), 2);
}

} // namespace

namespace {

TEST(GeneratedRecordingsTest, EveryLetterAndSyllableHasItsMachineRecording)
{
    int letters = 0;
    for (const RerororLetter &l : AlphabetController::builtInLetters()) {
        EXPECT_TRUE(fw::AssetAudioPlayer::readResource(l.machineAudioPath)) << l.machineAudioPath.toStdString();
        // No human recordings ship: "human" falls back to speech.
        EXPECT_FALSE(fw::AssetAudioPlayer::readResource(l.humanAudioPath)) << l.humanAudioPath.toStdString();
        ++letters;
    }
    // Without this count the checks in the loop would also pass on an empty list of letters. The
    // count of syllables at the end serves the same purpose.
    EXPECT_EQ(letters, 33);
    int syllables = 0;
    for (const PronunciationCombination &c : PronunciationService().getPronunciationCombinations()) {
        const QStringList paths = PronunciationAudioMapper::getAudioPaths(c.syllable);
        // The mapper puts the wav first for some syllables and second for others, so it is picked
        // by its ending, not by its position.
        const QString wav = paths.at(0).endsWith(QLatin1String(".wav")) ? paths.at(0) : paths.at(1);
        const std::optional<QByteArray> bytes = fw::AssetAudioPlayer::readResource(wav);
        ASSERT_TRUE(bytes) << wav.toStdString();
        // A WAV file begins with the bytes RIFF, so a resource that exists but holds something
        // else is noticed.
        EXPECT_TRUE(bytes->startsWith("RIFF")) << wav.toStdString();
        ++syllables;
    }
    EXPECT_EQ(syllables, 130);
}

} // namespace
