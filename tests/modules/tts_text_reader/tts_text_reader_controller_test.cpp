/*
 * Checks how text is cut into segments with a language each, and how the controller reads those
 * segments aloud one after another. The segmenter tests are plain calls with expected lists. The
 * controller tests run on a manual clock with a fake speech service: a test sets the text, starts
 * the reading and advances the clock, then compares what was spoken with the counters and toasts.
 * Since time moves when a test moves it, a speak call can be held open while the reading is
 * stopped, restarted or closed.
 */
#include "modules/tts_text_reader/tts_text_reader_controller.h"
#include "modules/tts_text_reader/tts_text_segmenter.h"
#include "support/clock_pump.h"
#include "support/controller_harness.h"
#include "support/doubles/fake_speech.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QSet>

#include <memory>

namespace {

using Segments = QList<TtsSegment>;

TtsSegment zh(const QString &text)
{
    return { text, QStringLiteral("zh") };
}
TtsSegment ru(const QString &text)
{
    return { text, QStringLiteral("ru") };
}

// Prints segments as lang:"text" for the failure message. The quotes make a stray blank at either
// end of a segment visible.
std::string describe(const Segments &segments)
{
    QStringList out;
    for (const TtsSegment &s : segments)
        out << s.lang + QLatin1Char(':') + QLatin1Char('"') + s.text + QLatin1Char('"');
    return out.join(QLatin1Char(' ')).toStdString();
}

TEST(TtsTextSegmenterTest, CutsLanguageRunsAndSentences)
{
    struct Case {
        const char *name;
        QString text;
        std::optional<QString> preferred;
        Segments expected;
    };
    // The first case shows both steps. The text is split by language into "Привет, ", "你好! 123 "
    // and "мир", then the middle run is cut after the exclamation mark and blanks are trimmed,
    // which leaves 123 as a Chinese segment of its own. The preferred language decides just for
    // text without Chinese or Cyrillic letters: hello 42 follows it, while 你好 stays Chinese with
    // ru preferred. Text made of blanks gives an empty list, not an empty segment.
    const Case cases[] = {
        { "mixed", QStringLiteral("Привет, 你好! 123 мир"), std::nullopt,
            { ru(QStringLiteral("Привет,")), zh(QStringLiteral("你好!")), zh(QStringLiteral("123")),
                ru(QStringLiteral("мир")) } },
        { "chinese sentences", QStringLiteral("第一句。第二句！"), std::nullopt,
            { zh(QStringLiteral("第一句。")), zh(QStringLiteral("第二句！")) } },
        { "commas do not break", QStringLiteral("один, два"), std::nullopt, { ru(QStringLiteral("один, два")) } },
        { "full-width colon does not break", QStringLiteral("a：b"), std::nullopt, { ru(QStringLiteral("a：b")) } },
        { "latin only, no preference", QStringLiteral("hello 42"), std::nullopt, { ru(QStringLiteral("hello 42")) } },
        { "latin only, chinese box", QStringLiteral("hello 42"), QStringLiteral("zh"),
            { zh(QStringLiteral("hello 42")) } },
        { "chinese inside the reroror box", QStringLiteral("你好"), QStringLiteral("ru"),
            { zh(QStringLiteral("你好")) } },
        { "ascii breaks swallow following blanks", QStringLiteral("Да. Нет?  Может;быть: так"), std::nullopt,
            { ru(QStringLiteral("Да.")), ru(QStringLiteral("Нет?")), ru(QStringLiteral("Может;")),
                ru(QStringLiteral("быть:")), ru(QStringLiteral("так")) } },
        { "line feeds break", QStringLiteral("один\nдва\r\n\r\nтри"), std::nullopt,
            { ru(QStringLiteral("один")), ru(QStringLiteral("два")), ru(QStringLiteral("три")) } },
        { "extension A ideographs are chinese", QStringLiteral("㐀мир"), std::nullopt,
            { zh(QStringLiteral("㐀")), ru(QStringLiteral("мир")) } },
        { "only blanks", QStringLiteral(" \t\u00A0\r\n "), std::nullopt, {} },
        { "empty", QString(), std::nullopt, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Segments got = TtsTextSegmenter::buildSegments(c.text, c.preferred);
        EXPECT_EQ(got, c.expected) << describe(got);
    }
}

TEST(TtsTextSegmenterTest, NeutralCharactersJoinTheRunBeforeThem)
{
    // Looks at the runs before sentences are cut and blanks are trimmed, so trailing blanks are
    // still there. Digits, blanks and punctuation stay with the run before them; at the start of
    // the text, where there is none, they join the first run that follows, as in "12 你".
    const QList<TtsPiece> runs
        = TtsTextSegmenter::splitToLanguageRuns(QStringLiteral("Привет, 你好! 123 мир"), std::nullopt);
    const QList<TtsPiece> expected = { { QStringLiteral("Привет, "), QStringLiteral("ru") },
        { QStringLiteral("你好! 123 "), QStringLiteral("zh") }, { QStringLiteral("мир"), QStringLiteral("ru") } };
    EXPECT_EQ(runs, expected);
    const QList<TtsPiece> leading = TtsTextSegmenter::splitToLanguageRuns(QStringLiteral("12 你"), std::nullopt);
    ASSERT_EQ(leading.size(), 1);
    EXPECT_EQ(leading.at(0).text, QStringLiteral("12 你"));
    EXPECT_EQ(leading.at(0).lang, QStringLiteral("zh"));
}

TEST(TtsTextSegmenterTest, NormalisesLineBreaksAndTabsButKeepsSpaceRuns)
{
    // A series of line breaks becomes one, and a series of tabs and no-break spaces becomes one
    // space, while the three ordinary spaces between b and c stay. Both ends are trimmed. The
    // control character U+0001 is not treated as a blank.
    EXPECT_EQ(TtsTextSegmenter::normalizeWhitespace(QStringLiteral("A\r\n\r\nB")), QStringLiteral("A\nB"));
    EXPECT_EQ(TtsTextSegmenter::normalizeWhitespace(QStringLiteral("a\t\u00A0\tb   c")), QStringLiteral("a b   c"));
    EXPECT_EQ(TtsTextSegmenter::normalizeWhitespace(QStringLiteral("  x\n\n\n")), QStringLiteral("x"));
    EXPECT_EQ(TtsTextSegmenter::normalizeWhitespace(QStringLiteral("\u0001a")), QStringLiteral("\u0001a"));
}

TEST(TtsTextSegmenterTest, LongPartsAreCutIntoWindowsThatKeepSurrogatePairsWhole)
{
    // The limit is 280 UTF-16 units a window, so 600 letters without a sentence break give 280 +
    // 280 + 40.
    const Segments plain = TtsTextSegmenter::buildSegments(QString(600, QLatin1Char('a')), std::nullopt);
    ASSERT_EQ(plain.size(), 3);
    EXPECT_EQ(plain.at(0).text.size(), 280);
    EXPECT_EQ(plain.at(1).text.size(), 280);
    EXPECT_EQ(plain.at(2).text.size(), 40);

    // An emoji straddling unit 280: the first window ends before it.
    const QString emoji = QStringLiteral("😀");
    // The emoji takes two units, at positions 279 and 280 counted from zero. A cut at 280 would
    // separate its halves, so the first window stops at 279 units and the second holds 2 + 50.
    const QString straddling = QString(279, QChar(u'ж')) + emoji + QString(50, QChar(u'ж'));
    const Segments cut = TtsTextSegmenter::buildSegments(straddling, std::nullopt);
    ASSERT_EQ(cut.size(), 2);
    EXPECT_EQ(cut.at(0).text, QString(279, QChar(u'ж')));
    EXPECT_EQ(cut.at(1).text, emoji + QString(50, QChar(u'ж')));
    EXPECT_EQ(cut.at(0).lang, QStringLiteral("ru"));

    // Only emoji and lone surrogates: no window starts or ends inside a pair, nothing is lost.
    QString wild;
    // Every seventh item, beginning with the first, is a low surrogate without a partner. Pairs
    // therefore shift against the window limit by odd amounts, and the cutting code also meets
    // halves that belong to no pair.
    for (int i = 0; i < 400; ++i)
        wild += i % 7 == 0 ? QString(QChar(0xDC00)) : emoji;
    const Segments windows = TtsTextSegmenter::buildSegments(wild, std::nullopt);
    QString joined;
    for (const TtsSegment &s : windows) {
        EXPECT_LE(s.text.size(), 280);
        // The text has no high surrogate on its own, so one at the end of a window means a torn
        // pair. front() and back() also need the segment to be non-empty.
        EXPECT_FALSE(s.text.back().isHighSurrogate());
        // A low surrogate at the front proves nothing by itself, since lone ones occur in the
        // text. Here a lone one is followed by an emoji or ends the text, so two low surrogates in
        // a row at the front can come only from a torn pair.
        EXPECT_FALSE(s.text.front().isLowSurrogate() && s.text.size() > 1 && s.text.at(1).isLowSurrogate());
        joined += s.text;
    }
    EXPECT_EQ(joined, wild);
}

/// A speech road whose `speak` can be held open until the test releases it, and that can refuse
/// chosen texts.
class GatedSpeech : public FakeSpeech {
public:
    // The gate is checked first and the refusal second, so a held text can still be refused after
    // its release. The strings are taken by value because the coroutine may be suspended long
    // after the caller's own strings are gone.
    QCoro::Task<bool> speak(QString text, QString language, std::optional<double> customRate) override
    {
        if (holdSpeak) {
            ++pendingSpeaks;
            // Sleeps on the framework clock, which the tests move by hand. Setting holdSpeak to
            // false is therefore not enough to let a caller through: the clock must also advance
            // past the current 5 ms sleep.
            while (holdSpeak)
                co_await fw::Clock::instance().sleep(5);
            --pendingSpeaks;
        }
        if (refuse.contains(text)) {
            // The base class is not called for a refused text, so the attempt is recorded here.
            // Tests can then tell a segment that was tried once from one that was retried or left
            // out.
            spoken.append({ text, language, customRate });
            co_return false;
        }
        auto inner = FakeSpeech::speak(text, language, customRate);
        const bool started = co_await std::move(inner);
        co_return started;
    }

    bool holdSpeak = false;
    // The number of calls waiting at the gate at this moment. Tests use it to know that a speak
    // has really begun, and later that the gate is empty again.
    int pendingSpeaks = 0;
    QSet<QString> refuse;
};

// Gives each test a new controller on a gated speech service and a manual clock. Nothing moves on
// while a test merely waits, so the clock has to be advanced or pumped for the reading to
// progress.
class TtsTextReaderControllerTest : public ControllerHarness {
public:
    void SetUp() override
    {
        ControllerHarness::SetUp();
        showBareWindow(QSize(420, 760));
        speech->itemMs = 100;
        controller = std::make_unique<TtsTextReaderController>(speech);
        controller->onInit();
    }
    void TearDown() override
    {
        // A test may already have closed the controller, and onClose() is not to run twice. The
        // controller is destroyed before the base TearDown, while the harness it works with is
        // still up.
        if (controller && !controller->closed())
            controller->onClose();
        controller.reset();
        ControllerHarness::TearDown();
    }

    fw::ManualClock &manual() { return clock->clock; }
    /// Runs the clock until the reading is over.
    bool readToTheEnd()
    {
        // Also true at once when nothing is being read, so it says something only after a start.
        // The result must be checked, because the pump can give up before the reading ends.
        return testsupport::pumpUntil(manual(), [this] { return !controller->isReading(); });
    }
    QStringList spokenWithLanguage() const
    {
        QStringList out;
        for (const FakeSpeech::Spoken &s : speech->spoken)
            out << s.language + QLatin1Char(':') + s.text;
        return out;
    }

    /// How many toasts saying `message` the window has shown so far.
    int shown(const QString &message)
    {
        // Taking the toasts removes them from the window, so they are gathered in m_toasts and the
        // count covers the whole test. Callers that expect one new toast compare with the count
        // before their step.
        m_toasts.append(takeToastsFromWindow(false));
        return int(m_toasts.count(message));
    }

    // Held as GatedSpeech and not as the base type, so that tests can reach the gate and the
    // refusal list of the object the controller uses.
    std::shared_ptr<GatedSpeech> speech = std::make_shared<GatedSpeech>();
    std::unique_ptr<TtsTextReaderController> controller;
    QStringList m_toasts;
};

TEST_F(TtsTextReaderControllerTest, ReadsMixedTextSegmentBySegmentInItsLanguages)
{
    controller->mixedController.setText(QStringLiteral("Привет, 你好! 123 мир"));
    // Blanks and punctuation count too: 7 for "Привет,", 4 for "你好!", 3 for 123, 3 for мир and
    // 2... the three blanks between them, less none left out, make the total.
    EXPECT_EQ(controller->charCount(), 19);
    QList<int> indices;
    // Subscribed before the start, so the first step is recorded as well. The index counts from 1,
    // so it equals totalSegments while the last segment is read.
    controller->currentIndex.subscribe(controller.get(), [&](int i) { indices << i; });
    // Returns once the reading is under way, not when it is over; the rest happens as the clock
    // advances.
    runTask(controller->startReading());
    EXPECT_TRUE(controller->isReading());
    EXPECT_EQ(controller->totalSegments(), 4);
    ASSERT_TRUE(readToTheEnd());
    EXPECT_EQ(spokenWithLanguage(),
        (QStringList{ QStringLiteral("ru:Привет,"), QStringLiteral("zh:你好!"), QStringLiteral("zh:123"),
            QStringLiteral("ru:мир") }));
    for (const FakeSpeech::Spoken &s : speech->spoken)
        EXPECT_FALSE(s.rate.has_value()) << "the user's own rate";
    EXPECT_EQ(indices, (QList<int>{ 1, 2, 3, 4 }));
    EXPECT_EQ(controller->currentIndex(), 4) << "the counters keep their last values";
    EXPECT_EQ(controller->totalSegments(), 4);
}

TEST_F(TtsTextReaderControllerTest, SplitModeReadsTheChineseBoxFirst)
{
    // The boxes are filled in the opposite order to the one expected when reading, so the order of
    // input cannot explain the result. abc has no letter that decides, so it takes the language of
    // its box, while 你好 is read as Chinese although it stands in the other box.
    controller->isSplitMode.set(true);
    controller->ruController.setText(QStringLiteral("hello. Да. 你好"));
    controller->zhController.setText(QStringLiteral("abc"));
    runTask(controller->startReading());
    ASSERT_TRUE(readToTheEnd());
    // Neutral text before the first Chinese or Cyrillic letter joins that letter's run.
    EXPECT_EQ(spokenWithLanguage(),
        (QStringList{ QStringLiteral("zh:abc"), QStringLiteral("ru:hello."), QStringLiteral("ru:Да."),
            QStringLiteral("zh:你好") }));
}

TEST_F(TtsTextReaderControllerTest, ARefusedSegmentIsSkippedOnce)
{
    controller->mixedController.setText(QStringLiteral("один. два. три."));
    // Refuses a segment in the middle and the last one: the first must not stop the reading, and
    // the second must not leave it running without an end. The index still reaches 3, so refused
    // segments are counted as passed.
    speech->refuse = { QStringLiteral("два."), QStringLiteral("три.") };
    runTask(controller->startReading());
    ASSERT_TRUE(readToTheEnd());
    EXPECT_EQ(
        speech->spokenTexts(), (QStringList{ QStringLiteral("один."), QStringLiteral("два."), QStringLiteral("три.") }))
        << "never retried";
    EXPECT_EQ(controller->currentIndex(), 3);
    EXPECT_FALSE(controller->isReading()) << "the last one refused ends the reading";
}

TEST_F(TtsTextReaderControllerTest, StopSilencesAndZeroesTheCounters)
{
    controller->mixedController.setText(QStringLiteral("один. два. три."));
    runTask(controller->startReading());
    // Lets the first segment reach the speech service without moving the clock, so it is still
    // being spoken when the stop comes.
    testsupport::spinEvents(0);
    ASSERT_EQ(speech->spoken.size(), 1);
    controller->stopReading();
    EXPECT_FALSE(controller->isReading());
    EXPECT_EQ(controller->currentIndex(), 0);
    EXPECT_EQ(controller->totalSegments(), 0);
    // The controller's state changes at once, but the call to the speech service is checked after
    // the event loop has run.
    testsupport::spinEvents(0);
    EXPECT_EQ(speech->stopCalls, 1);
    // Far longer than the itemMs of 100 set in SetUp, so a reading that had survived the stop
    // would have gone on to the second segment.
    manual().advance(1000);
    testsupport::spinEvents(0);
    EXPECT_EQ(speech->spoken.size(), 1) << "no further segment";
}

TEST_F(TtsTextReaderControllerTest, APendingSpeakTakesNoFurtherStepAfterStopRestartOrClose)
{
    struct Case {
        const char *name;
        std::function<void(TtsTextReaderControllerTest &)> interrupt;
        QStringList expected;
    };
    // Each case interrupts while the first speak is held. The text один. is expected in all three,
    // because the held call is let through in the end; два. would show that the old chain had
    // carried on.
    const Case cases[] = {
        { "stop", [](TtsTextReaderControllerTest &t) { t.controller->stopReading(); }, { QStringLiteral("один.") } },
        { "restart",
            [](TtsTextReaderControllerTest &t) {
                t.controller->mixedController.setText(QStringLiteral("три. четыре."));
                fw::fireAndForget(t.controller->startReading(), QStringLiteral("restart"));
            },
            { QStringLiteral("один."), QStringLiteral("три."), QStringLiteral("четыре.") } },
        { "close", [](TtsTextReaderControllerTest &t) { t.controller->onClose(); }, { QStringLiteral("один.") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        speech->spoken.clear();
        speech->stopCalls = 0;
        // A closed controller is replaced by a new one, so a case that closes can stand anywhere
        // in the list. The recorded texts and stop calls are reset above for the same reason: the
        // cases share one speech object.
        if (controller->closed()) {
            controller = std::make_unique<TtsTextReaderController>(speech);
            controller->onInit();
        }
        controller->mixedController.setText(QStringLiteral("один. два."));
        speech->holdSpeak = true;
        fw::fireAndForget(controller->startReading(), QStringLiteral("start"));
        // Holds without advancing the clock, because the task runs up to its first suspension as
        // soon as it is called.
        ASSERT_EQ(speech->pendingSpeaks, 1);
        c.interrupt(*this);
        // The restart's own speak waits behind the gate too; open it for both at once.
        manual().advance(60);
        testsupport::spinEvents(0);
        speech->holdSpeak = false;
        ASSERT_TRUE(testsupport::pumpUntil(manual(), [&] { return speech->pendingSpeaks == 0; }));
        // Advanced twice with a spin after each, so that a step scheduled during the first round
        // would still run in the second and be noticed.
        manual().advance(5000);
        testsupport::spinEvents(0);
        manual().advance(5000);
        testsupport::spinEvents(0);
        // The interrupted chain's held speak completes, but nothing after it comes from that chain.
        QStringList texts = speech->spokenTexts();
        QStringList expected = c.expected;
        // Sorted because the old and the new chain may leave the gate in either order; what counts
        // is which texts were spoken and how often.
        texts.sort();
        expected.sort();
        EXPECT_EQ(texts, expected) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("два.")));
        if (controller->closed())
            EXPECT_EQ(speech->stopCalls, 0) << "closing lets the spoken segment end by itself";
        else
            EXPECT_FALSE(controller->isReading());
    }
}

TEST_F(TtsTextReaderControllerTest, RestartWhileReadingStopsFirstThenStartsFromTheBeginning)
{
    controller->mixedController.setText(QStringLiteral("один. два. три."));
    runTask(controller->startReading());
    // Waits for the second segment, so that a restart that merely carried on would continue with
    // три. and be told apart from one that begins again.
    ASSERT_TRUE(testsupport::pumpUntil(manual(), [&] { return speech->spoken.size() == 2; }));
    fw::fireAndForget(controller->startReading(), QStringLiteral("restart"));
    // Checked before any event is processed: the restart stops the old speech in its first step,
    // ahead of the new first segment.
    EXPECT_EQ(speech->stopCalls, 1);
    ASSERT_TRUE(testsupport::pumpUntil(manual(), [&] { return speech->spoken.size() >= 3; }));
    EXPECT_EQ(speech->spoken.at(2).text, QStringLiteral("один."));
    ASSERT_TRUE(readToTheEnd());
    EXPECT_EQ(speech->spokenTexts(),
        (QStringList{ QStringLiteral("один."), QStringLiteral("два."), QStringLiteral("один."), QStringLiteral("два."),
            QStringLiteral("три.") }));
}

TEST_F(TtsTextReaderControllerTest, StartRefusesEmptyOrOverLongInput)
{
    struct Case {
        const char *name;
        bool split;
        QString mixed;
        QString zhText;
        QString warning;
    };
    // In split mode the message depends on what the boxes hold: blanks give the warning that names
    // both languages, empty boxes the general one. The last case has text in the mixed box, which
    // must not count while split mode is on.
    const Case cases[] = {
        { "nothing", false, QString(), QString(), QStringLiteral("请输入要朗读的文本") },
        { "mixed blanks", false, QStringLiteral("   \n "), QString(), QStringLiteral("请输入要朗读的文本") },
        { "split blanks", true, QString(), QStringLiteral("  "), QStringLiteral("请输入中文或俄语文本") },
        { "split nothing", true, QStringLiteral("ignored"), QString(), QStringLiteral("请输入要朗读的文本") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        manual().advance(10'000); // apart from the previous identical toast
        controller->isSplitMode.set(c.split);
        controller->mixedController.setText(c.mixed);
        controller->zhController.setText(c.zhText);
        // Several cases expect the same message and the count runs over the whole test, so each
        // case looks for exactly one more than before.
        const int before = shown(c.warning);
        runTask(controller->startReading());
        EXPECT_EQ(shown(c.warning), before + 1);
        EXPECT_FALSE(controller->isReading());
        EXPECT_TRUE(speech->spoken.isEmpty());
    }
}

TEST_F(TtsTextReaderControllerTest, InputBeyondTheLimitIsCutBackWithOneWarningPerTwoSeconds)
{
    // 1,500 pasted characters keep the first 1,000.
    QString long1500;
    for (int i = 0; i < 1500; ++i)
        long1500 += QChar(u'а' + i % 32);
    controller->mixedController.setText(long1500);
    EXPECT_EQ(controller->mixedController.text(), long1500.left(1000));
    EXPECT_EQ(controller->charCount(), 1000);
    EXPECT_EQ(shown(TtsTextReaderController::inputLimitWarning), 1);

    // Another cut within 2 s shows no second toast; after the lock it does.
    controller->mixedController.setText(long1500 + QStringLiteral("x"));
    EXPECT_EQ(shown(TtsTextReaderController::inputLimitWarning), 1);
    manual().advance(TtsTextReaderController::toastLockMs);
    manual().advance(6000);
    controller->mixedController.setText(long1500);
    EXPECT_EQ(shown(TtsTextReaderController::inputLimitWarning), 2);

    // Split mode: the Reroror box gets what the Chinese box leaves.
    controller->isSplitMode.set(true);
    // The two boxes share the limit of 1,000: with 700 characters in the Chinese box, 300 of the
    // 400 typed into the other one remain.
    controller->zhController.setText(QString(700, QChar(u'字')));
    EXPECT_EQ(controller->charCount(), 700) << "the count follows the mode on screen";
    controller->ruController.setText(QString(400, QChar(u'ж')));
    EXPECT_EQ(controller->ruController.text().size(), 300);
    EXPECT_EQ(controller->charCount(), 1000);
    // Both modes show 1,000 here, but from different texts: 700 + 300 in the two boxes, and the
    // cut text that the mixed box has kept since before the switch.
    controller->isSplitMode.set(false);
    EXPECT_EQ(controller->charCount(), 1000) << "the mixed box again";

    // An emoji of several code points counts once: 1,000 of them fit, one more does not.
    QString families;
    for (int i = 0; i < 1001; ++i)
        families += QStringLiteral("👨‍👩‍👧");
    // This emoji is three emoji of two units joined by two joiners, 8 UTF-16 units in all. The
    // kept text is thus 8,000 units long while the count says 1,000, so the limit must cut between
    // whole visible characters and not between units.
    controller->mixedController.setText(families);
    EXPECT_EQ(controller->charCount(), 1000);
    EXPECT_EQ(controller->mixedController.text().size(), QStringLiteral("👨‍👩‍👧").size() * 1000);
}

TEST_F(TtsTextReaderControllerTest, ATenThousandCharacterPasteIsCutAndReadInBoundedSegments)
{
    QString paste;
    // Every 50th character is a full stop, so the 1,000 characters that are kept form 20
    // sentences. Emoji take two units, which brings a sentence to at most 67, well below the
    // window of 280, so no sentence is cut further and 20 segments remain.
    for (int i = 0; i < 10'000; ++i)
        paste += i % 50 == 49 ? QStringLiteral("。") : (i % 3 ? QStringLiteral("字") : QStringLiteral("😀"));
    controller->mixedController.setText(paste);
    EXPECT_EQ(controller->charCount(), 1000);
    runTask(controller->startReading());
    EXPECT_EQ(controller->totalSegments(), 20);
    // Ends the reading that has just begun, as the test is about the cut and the segment count and
    // does not need the text to be spoken.
    controller->stopReading();
}

} // namespace
