/*
 * Exercises `AlphabetController`: the letter table, the filter, the stored preferences, the choice
 * of sound for a letter and the delayed auto-play. Tests get the controller from the container
 * through `controller()`, with `FakeSpeech` and `FakeAssetAudio` recording what would be heard.
 * Sound is looked for in a fixed order: the human recording if that kind is chosen, the machine
 * recording, then speech, and a toast when speech fails too. Auto-play runs on a manual clock, so
 * a test must advance the clock and then spin events before it can expect a sound.
 */
#include "framework/container.h"
#include "global/services/tts_preload_manager.h"
#include "modules/alphabet/alphabet_binding.h"
#include "modules/alphabet/alphabet_controller.h"
#include "support/controller_harness.h"
#include "support/doubles/fake_asset_audio.h"
#include "support/doubles/fake_speech.h"
#include "support/run_task.h"
#include "utils/sp_service.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

namespace {

// Joins the letters into one string, so a single comparison covers content, order and count.
QString letterNames(const QList<RerororLetter> &list)
{
    QString out;
    for (const RerororLetter &l : list)
        out += l.upperCase;
    return out;
}

class AlphabetControllerTest : public ControllerHarness {
protected:
    // Creates the controller on first use, which leaves a test time to set up preferences and
    // assets beforehand. After `remove<AlphabetController>()` the next call builds a new one that
    // loads the preferences again; references to the old one are then dangling.
    AlphabetController &controller()
    {
        if (!fw::Container::instance().isRegistered<AlphabetController>())
            fw::Container::instance().put<AlphabetController>(std::make_unique<AlphabetController>(speech));
        return fw::Container::instance().find<AlphabetController>();
    }

    // Waits for the write to finish, so a controller created next reads the new value.
    void storePref(const QString &key, const QString &value) { runTask(SpService::ready()->setString(key, value)); }

    /// Moves the clock past the auto-play delay and lets the playback coroutine run.
    void passAutoPlay()
    {
        clock->clock.advance(AlphabetController::autoPlayDelayMs);
        testsupport::spinEvents(0);
    }

    // Shared with the controller, so the recorded requests can still be read after the controller
    // has been removed.
    std::shared_ptr<FakeSpeech> speech = std::make_shared<FakeSpeech>();
    FakeAssetAudio audio;
};

TEST_F(AlphabetControllerTest, TheTableHoldsTheThirtyThreeLettersWithTheirTextsAndRecordings)
{
    const QList<RerororLetter> &letters = controller().letters();
    ASSERT_EQ(letters.size(), 33);
    EXPECT_EQ(letterNames(letters), QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"));
    for (const RerororLetter &l : letters) {
        SCOPED_TRACE(l.upperCase.toStdString());
        EXPECT_EQ(l.letter, l.upperCase);
        EXPECT_EQ(l.lowerCase, l.upperCase.toLower());
        EXPECT_TRUE(l.examples.size() == 2 || l.examples.size() == 6);
        // The machine recording is the fallback for the human one, so no letter may lack its path.
        EXPECT_FALSE(l.machineAudioPath.isEmpty());
    }
    const RerororLetter &a = letters.at(0);
    EXPECT_EQ(a.ipa, QStringLiteral("[a]"));
    // The quotes around the Chinese syllable are ASCII and belong to the text.
    EXPECT_EQ(a.pronunciationHint, QStringLiteral("发音类似中文的\"啊\"，嘴巴张大，舌头平放"));
    EXPECT_EQ(a.examples,
        (QStringList{ QStringLiteral("мама (妈妈)"), QStringLiteral("папа (爸爸)"), QStringLiteral("самолёт (飞机)"),
            QStringLiteral("салат (沙拉)"), QStringLiteral("сахар (糖)"), QStringLiteral("сапоги (靴子)") }));
    EXPECT_EQ(a.humanAudioPath, QStringLiteral("audio/fayingtwo/А.m4a"));
    EXPECT_EQ(a.machineAudioPath, QStringLiteral("audio/zimump3/А.mp3"));
    // Positions count from 0 through the 33 letters: 6 is Ё, 10 is Й, 26 is Щ, 27 is Ъ and 29 is
    // Ь.
    EXPECT_EQ(letters.at(26).ipa, QStringLiteral("[ɕː]"));
    EXPECT_EQ(letters.at(26).pronunciationHint, QStringLiteral("发音类似中文的\"诗\"但更长，舌尖卷起，气流从舌面通过"));
    EXPECT_EQ(letters.at(27).pronunciationHint, QStringLiteral("硬音符，不发音，用于分隔音节"));
    EXPECT_EQ(letters.at(29).pronunciationHint, QStringLiteral("软音符，不发音，用于软化前面的辅音"));
    EXPECT_EQ(letters.at(6).examples, (QStringList{ QStringLiteral("ёлка (圣诞树)"), QStringLiteral("ёж (刺猬)") }));
    // Ё and Й have spelled-out file names while А uses the letter itself, so a path cannot be
    // derived from the letter.
    EXPECT_EQ(letters.at(6).humanAudioPath, QStringLiteral("audio/fayingtwo/E_diaeresis.m4a"));
    EXPECT_EQ(letters.at(10).machineAudioPath, QStringLiteral("audio/zimump3/J_short.mp3"));
    // The hard and soft signs have no human recording; the empty path sends playback to the
    // machine one even when the human kind is chosen.
    EXPECT_TRUE(letters.at(27).humanAudioPath.isEmpty());
    EXPECT_TRUE(letters.at(29).humanAudioPath.isEmpty());
    EXPECT_EQ(letters.at(29).machineAudioPath, QStringLiteral("audio/zimump3/Ь.mp3"));

    // The word is what stands before the bracket and the gloss what stands inside it; without
    // brackets the gloss is empty.
    EXPECT_EQ(RerororLetter::exampleWord(QStringLiteral("ёлка (圣诞树)")), QStringLiteral("ёлка"));
    EXPECT_EQ(RerororLetter::exampleGloss(QStringLiteral("ёлка (圣诞树)")), QStringLiteral("圣诞树"));
    EXPECT_EQ(RerororLetter::exampleGloss(QStringLiteral("ёлка")), QString());
}

TEST_F(AlphabetControllerTest, TheFilterPicksVowelsOrConsonantsAndLeavesTheCurrentLetter)
{
    AlphabetController &c = controller();
    // Letter 5 is Е, which the consonant filter leaves out, so this also shows that hiding the
    // current letter does not move the index.
    c.setCurrentIndex(5);
    const struct {
        const char *filter;
        const char *letters;
    } cases[] = {
        { "vowel", "АЕЁИОУЫЭЮЯ" },
        { "consonant", "БВГДЖЗЙКЛМНПРСТФХЦЧШЩЪЬ" },
        { "all", "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ" },
        { "something", "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ" },
    };
    // The first two rows split the table completely, 10 vowels and 23 others, with Й, Ъ and Ь
    // among the consonants. An unknown filter name shows all letters.
    for (const auto &k : cases) {
        SCOPED_TRACE(k.filter);
        c.setFilter(QString::fromUtf8(k.filter));
        EXPECT_EQ(letterNames(c.filteredLetters()), QString::fromUtf8(k.letters));
        EXPECT_EQ(c.currentIndex(), 5);
    }
}

TEST_F(AlphabetControllerTest, PreferencesLoadWithDefaultsAndTheSettersStoreThem)
{
    {
        // The inner block ends the life of this reference before the controller behind it is
        // removed below.
        AlphabetController &c = controller();
        EXPECT_EQ(c.pronunciationType(), QStringLiteral("human"));
        EXPECT_EQ(c.handwritingFont(), QStringLiteral("MarckScript"));
        c.setPronunciationType(QStringLiteral("machine"));
        c.setHandwritingFont(QStringLiteral("GreatVibes"));
        // The setters return before their writes are done, so the test polls. The font is set
        // last, and once it is stored the pronunciation type is expected to be there too.
        ASSERT_TRUE(testsupport::waitUntil([] {
            return SpService::ready()->getString(AlphabetController::handwritingFontKey)
                == QStringLiteral("GreatVibes");
        }));
        EXPECT_EQ(SpService::ready()->getString(AlphabetController::pronunciationTypeKey), QStringLiteral("machine"));
    }
    fw::Container::instance().remove<AlphabetController>();
    EXPECT_EQ(controller().pronunciationType(), QStringLiteral("machine"));
    EXPECT_EQ(controller().handwritingFont(), QStringLiteral("GreatVibes"));

    // A stored empty text counts as nothing stored.
    fw::Container::instance().remove<AlphabetController>();
    storePref(AlphabetController::pronunciationTypeKey, QString());
    storePref(AlphabetController::handwritingFontKey, QString());
    EXPECT_EQ(controller().pronunciationType(), QStringLiteral("human"));
    EXPECT_EQ(controller().handwritingFont(), QStringLiteral("MarckScript"));
}

TEST_F(AlphabetControllerTest, EachLetterPlaysTheRecordingOfItsKindOrFallsBackToTheMachineOne)
{
    audio.allAssetsExist = true;
    AlphabetController &c = controller();
    const struct {
        int index;
        const char *human;
    } humanCases[] = {
        { 1, "audio/fayingtwo/Б.m4a" },
        { 6, "audio/fayingtwo/E_diaeresis.m4a" },
        { 10, "audio/fayingtwo/J_short.m4a" },
        { 27, "audio/zimump3/Ъ.mp3" },
        { 29, "audio/zimump3/Ь.mp3" },
    };
    for (const auto &k : humanCases) {
        // Sets the field directly, because `setCurrentIndex` would also schedule an auto-play and
        // add a second sound.
        c.currentIndex.set(k.index);
        runTask(c.playLetterPronunciation());
        EXPECT_EQ(audio.played.last(), QString::fromUtf8(k.human));
    }
    c.setPronunciationType(QStringLiteral("machine"));
    // Emptied so that entry `i` of the list belongs to letter `i` in the comparison below.
    audio.played.clear();
    for (int i = 0; i < 33; ++i) {
        c.currentIndex.set(i);
        runTask(c.playLetterPronunciation());
    }
    ASSERT_EQ(audio.played.size(), 33);
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(audio.played.at(i), c.letters().at(i).machineAudioPath);
    EXPECT_TRUE(speech->spoken.isEmpty());
}

TEST_F(AlphabetControllerTest, AMissingOrBrokenRecordingIsSpokenInRerororAtTheStoredRate)
{
    speech->storedRate = 0.6;
    audio.addCorruptAsset(QStringLiteral("audio/fayingtwo/Б.m4a"));
    AlphabetController &c = controller();
    // Two ways to have no usable recording: letter 0 has no asset at all, while letter 1 has one
    // that is corrupt. Neither has a machine recording to fall back on, so both are spoken.
    runTask(c.playLetterPronunciation());
    c.currentIndex.set(1);
    runTask(c.playLetterPronunciation());
    ASSERT_EQ(speech->spoken.size(), 2);
    EXPECT_EQ(speech->spoken.at(0).text, QStringLiteral("А"));
    EXPECT_EQ(speech->spoken.at(1).text, QStringLiteral("Б"));
    for (const FakeSpeech::Spoken &s : speech->spoken) {
        EXPECT_EQ(s.language, QStringLiteral("ru"));
        EXPECT_EQ(s.rate, 0.6);
    }
    EXPECT_TRUE(audio.played.isEmpty());

    // Failing speech as well: logged, nothing raised.
    speech->failSpeak = true;
    runTask(c.playLetterPronunciation());
    // The fake notes a request even when it is set to fail, so the third attempt counts.
    EXPECT_EQ(speech->spoken.size(), 3);
}

// What ships: the machine recordings, built with the app; human ones only where installed.
TEST_F(AlphabetControllerTest, AMissingHumanRecordingGivesWayToTheMachineOneAndSilenceIsShown)
{
    // Letter 0 gets only a machine recording, letter 1 gets both kinds, and letter 2 gets none.
    audio.addAsset(QStringLiteral("audio/zimump3/А.mp3"));
    audio.addAsset(QStringLiteral("audio/zimump3/Б.mp3"));
    audio.addAsset(QStringLiteral("audio/fayingtwo/Б.m4a"));
    struct Case {
        int index;
        bool speechWorks;
        const char *played; // "" when nothing played from the assets
        int spoken;
        int toasts;
    };
    const Case cases[] = {
        { 0, false, "audio/zimump3/А.mp3", 0, 0 }, // human "А" missing: the machine recording
        { 1, false, "audio/fayingtwo/Б.m4a", 0, 0 }, // the human recording where it is there
        { 2, true, "", 1, 0 }, // no recording at all: the voice
        { 2, false, "", 1, 1 }, // and when the voice fails too, the learner is told
    };
    AlphabetController &c = controller();
    ASSERT_EQ(c.pronunciationType(), QStringLiteral("human"));
    for (const Case &k : cases) {
        SCOPED_TRACE(k.index);
        audio.played.clear();
        speech->spoken.clear();
        // Speech is broken in the first two rows as well, which shows that a recording that plays
        // never needs it.
        speech->failSpeak = !k.speechWorks;
        // A toast from an earlier row may still be counted, so only the increase during this row
        // is compared.
        const int before = toastsSaying(QStringLiteral("发音播放失败"));
        c.currentIndex.set(k.index);
        runTask(c.playLetterPronunciation());
        // Joining the list checks the number of sounds too: one path means exactly one was played,
        // and an empty text means none.
        EXPECT_EQ(audio.played.join(QLatin1Char(',')), QString::fromUtf8(k.played));
        EXPECT_EQ(speech->spoken.size(), k.spoken);
        EXPECT_EQ(toastsSaying(QStringLiteral("发音播放失败")) - before, k.toasts);
    }
}

TEST_F(AlphabetControllerTest, MovesPlayTheNewLetterAfterTheDelayAndStopAtTheEnds)
{
    audio.allAssetsExist = true;
    AlphabetController &c = controller();
    QSignalSpy updates(&c, &AlphabetController::updated);
    // Already at the first letter, so the move must neither notify nor start a timer.
    c.previousLetter();
    passAutoPlay();
    EXPECT_EQ(c.currentIndex(), 0);
    EXPECT_EQ(updates.count(), 0);
    EXPECT_TRUE(audio.played.isEmpty());

    c.nextLetter();
    EXPECT_EQ(c.currentIndex(), 1);
    EXPECT_EQ(updates.count(), 1);
    // Stops one millisecond short of the delay to show that nothing plays early; the single
    // millisecond added next makes the timer fire.
    clock->clock.advance(AlphabetController::autoPlayDelayMs - 1);
    testsupport::spinEvents(0);
    EXPECT_TRUE(audio.played.isEmpty());
    clock->clock.advance(1);
    testsupport::spinEvents(0);
    EXPECT_EQ(audio.played, QStringList{ QStringLiteral("audio/fayingtwo/Б.m4a") });

    // Quick moves each play the letter current when their timer fires.
    c.nextLetter();
    c.nextLetter();
    passAutoPlay();
    // The index goes from 1 to 3 before either timer fires, so both play Г and В is never heard.
    // `mid(1)` leaves out the Б played earlier.
    EXPECT_EQ(audio.played.mid(1),
        (QStringList{ QStringLiteral("audio/fayingtwo/Г.m4a"), QStringLiteral("audio/fayingtwo/Г.m4a") }));

    // 32 is the last letter; moving on must not wrap round to the first.
    c.currentIndex.set(32);
    audio.played.clear();
    c.nextLetter();
    passAutoPlay();
    EXPECT_EQ(c.currentIndex(), 32);
    EXPECT_TRUE(audio.played.isEmpty());
}

TEST_F(AlphabetControllerTest, SetCurrentIndexIgnoresOutsideIndicesAndPreloadsTheExampleWords)
{
    // Uses the same fake speech as the controller, so its preload requests appear in
    // `speech->preloads`.
    fw::Container::instance().put<TtsPreloadManager>(std::make_unique<TtsPreloadManager>(speech));
    audio.allAssetsExist = true;
    AlphabetController &c = controller();
    QSignalSpy updates(&c, &AlphabetController::updated);
    c.setCurrentIndex(-1);
    // One past the last valid index of 32, as -1 above is one before the first.
    c.setCurrentIndex(33);
    passAutoPlay();
    EXPECT_EQ(updates.count(), 0);
    EXPECT_TRUE(audio.played.isEmpty());
    EXPECT_TRUE(speech->preloads.isEmpty());

    c.setCurrentIndex(0);
    EXPECT_EQ(updates.count(), 1);
    passAutoPlay();
    EXPECT_EQ(audio.played, QStringList{ QStringLiteral("audio/fayingtwo/А.m4a") });
    // Preloading is spread over time, so the clock moves in steps of 100 ms until all six words
    // are in. The limit of 100 rounds, 10 seconds on the manual clock, keeps a missing word from
    // looping forever.
    for (int i = 0; i < 100 && speech->preloads.size() < 6; ++i) {
        clock->clock.advance(100);
        testsupport::spinEvents(1);
    }
    // Just the Russian words are expected, without the Chinese gloss: `мама (妈妈)` is preloaded as
    // `мама`.
    EXPECT_EQ(speech->preloadedTexts(),
        (QStringList{ QStringLiteral("мама"), QStringLiteral("папа"), QStringLiteral("самолёт"),
            QStringLiteral("салат"), QStringLiteral("сахар"), QStringLiteral("сапоги") }));
    for (const FakeSpeech::Preloaded &p : speech->preloads)
        EXPECT_EQ(p.language, QStringLiteral("ru"));
}

TEST_F(AlphabetControllerTest, ClosingCancelsAPendingAutoPlayAndReleasesThePlayer)
{
    audio.allAssetsExist = true;
    AlphabetController &c = controller();
    // A `QPointer` turns null when its object is deleted, so the release of the player can be
    // checked without touching freed memory.
    QPointer<fw::FakeAudioBackend> backend = audio.backend();
    c.nextLetter();
    // Removed while the auto-play timer is still pending. From here on `c` is dangling, so only
    // the fakes are examined.
    fw::Container::instance().remove<AlphabetController>();
    passAutoPlay();
    EXPECT_TRUE(audio.played.isEmpty());
    EXPECT_TRUE(speech->spoken.isEmpty());
    EXPECT_TRUE(backend.isNull());
}

TEST_F(AlphabetControllerTest, ExampleWordsAreSpokenAloneInReroror)
{
    speech->storedRate = 0.2;
    AlphabetController &c = controller();
    runTask(c.playWordPronunciation(QStringLiteral("ёлка")));
    ASSERT_EQ(speech->spoken.size(), 1);
    EXPECT_EQ(speech->spoken.at(0).text, QStringLiteral("ёлка"));
    EXPECT_EQ(speech->spoken.at(0).language, QStringLiteral("ru"));
    EXPECT_EQ(speech->spoken.at(0).rate, 0.2);
    // A refused request is logged only; nothing reaches the caller.
    speech->failSpeak = true;
    runTask(c.playWordPronunciation(QStringLiteral("ёж")));
    // The refused word is listed as well, because the fake notes the request before the failure
    // matters.
    EXPECT_EQ(speech->spokenTexts(), (QStringList{ QStringLiteral("ёлка"), QStringLiteral("ёж") }));
}

TEST_F(AlphabetControllerTest, TheBindingKeepsAControllerThatIsAlreadyRegistered)
{
    AlphabetController &existing = controller();
    existing.setCurrentIndex(7);
    AlphabetBinding::dependencies({});
    // The same address and the kept index 7 together show that the binding neither replaced nor
    // reset the controller.
    EXPECT_EQ(&fw::Container::instance().find<AlphabetController>(), &existing);
    EXPECT_EQ(fw::Container::instance().find<AlphabetController>().currentIndex(), 7);

    // With nothing registered, the same call has to provide a controller itself.
    fw::Container::instance().remove<AlphabetController>();
    AlphabetBinding::dependencies({});
    ASSERT_TRUE(fw::Container::instance().isRegistered<AlphabetController>());
    // The list is complete as soon as the lookup returns (the walkman reads it at once).
    EXPECT_EQ(fw::Container::instance().find<AlphabetController>().letters.size(), 33);
}

} // namespace
