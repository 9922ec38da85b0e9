// The read-aloud views: the intensive listening sheet and the reading controls in both layouts,
// what they show for the controller's state and what their controls call; shots of them and of
// the follow-reading dialog in both themes.
#include "reading_fixture.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "global/services/app_audio_service.h"
#include "modules/reading/detail/reading_detail_controller.h"
#include "modules/reading/detail/widgets/intensive_exit_dialog.h"
#include "modules/reading/detail/widgets/intensive_listening_player.h"
#include "modules/reading/detail/widgets/reading_controls_widget.h"
#include "support/clock_pump.h"
#include "support/doubles/fake_speech.h"
#include "support/toasts.h"
#include "widgets/dialogs/dialog_button.h"
#include "widgets/learning/follow_reading_dialog.h"
#include "widgets/tinted_glyph_box.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>

namespace {

using testsupport::spinEvents;

// Three paragraphs parted by blank lines, and the tests count on that: positions read "1 / 3" and
// progress at index 1 is 2/3. The second one has "Красной" as word 3, counted from zero. The third
// holds a dash and an ellipsis but no word, which is the case of a paragraph with nothing to tap.
// Changing this text means changing those expectations too.
const QString kViewsContent = QStringLiteral("Москва — столица России. Это большой и красивый город.\n\n"
                                             "Мы гуляем по Красной площади.\n\n— …");

// Builds a new article at each call, so a test can alter its copy, as the one that clears the
// content does, without touching the others.
Article viewsArticle()
{
    Article a;
    a.id = QStringLiteral("views");
    a.title = QStringLiteral("Москва");
    a.content = kViewsContent;
    return a;
}

class ReadingAloudViewsTest : public ReadingFixture {
protected:
    // Sets up the window before the controller, because the sheet and the dialogs open in the
    // window's modal layer. The controller comes last and starts with onInit(), so each test
    // begins with it live and no sheet open.
    void SetUp() override
    {
        ReadingFixture::SetUp();
        startPrefs();
        startTheme();
        quietUi();
        showBareWindow(QSize(420, 760));
        atTearDown([] {
            // The container and the audio handler are shared by the whole process, so what one
            // test leaves in them would reach the next.
            fw::Container::instance().reset();
            AppAudioService::resetHandler();
        });
        // Captures this and looks at the member when it runs, so it closes whichever controller is
        // there at the end, including one a test has put in place of the first. The closed() check
        // keeps onClose() from being called twice.
        atTearDown([this] {
            if (c && !c->closed())
                c->onClose();
            c.reset();
        });
        // The controller gets the service as a bare pointer, so the service has to outlive it. The
        // two callbacks do nothing.
        c = std::make_unique<ReadingDetailController>(
            QString(), QVariant::fromValue(viewsArticle()), &service, speech,
            [](QStringList, QString) -> QCoro::Task<> { co_return; }, [] {});
        c->onInit();
    }

    // Gives the sheet only while it is the top content. With the exit question above it, or
    // nothing open, the cast gives null, so a non-null result also proves that the sheet is on top
    // again. Tests check it before the first use.
    IntensiveListeningPlayer *player() const
    {
        return qobject_cast<IntensiveListeningPlayer *>(window->modalLayer()->topContent());
    }
    /// Takes the shot and checks it shows what it must: `text` on the screen, at the size of what
    /// was shot.
    void shoot(const QString &name, QWidget *widget, const QString &text)
    {
        const QString path = screenshot(QStringLiteral("reading"), name, widget, 60);
        SCOPED_TRACE(name.toStdString());
        // A null widget means a shot of the whole window. The text is then looked for in the top
        // modal content, so a match in the page below does not count.
        QWidget *shown = widget ? widget : window->modalLayer()->topContent();
        EXPECT_TRUE(viewsShows(shown, text)) << text.toStdString();
        const QImage image(path);
        // A fatal check leaves only this helper, not the test that called it, so the remaining
        // shots are still taken.
        ASSERT_FALSE(image.isNull());
        const QSize expected = widget ? widget->size() : window->size();
        // The image is in device pixels and the widget in logical ones. At a ratio of 2, an image
        // of 840 by 1520 matches the 420 by 760 window.
        EXPECT_EQ(image.size() / image.devicePixelRatio(), expected);
    }

    // Takes the light shot, then the dark one. The settle callback runs once per theme, after the
    // theme has changed and events have run, so state that it sets is applied to the view as it
    // then stands. It must therefore bear being called twice. The second spin lets the view react
    // before the shot, and the light theme is restored for whatever follows.
    void shootBoth(const QString &name, QWidget *widget, const QString &text, const std::function<void()> &settle = {})
    {
        for (bool dark : { false, true }) {
            setDark(dark);
            spinEvents(40);
            if (settle)
                settle();
            spinEvents(40);
            shoot(name + (dark ? QStringLiteral("_dark") : QStringLiteral("_light")), widget, text);
        }
        setDark(false);
        spinEvents(20);
    }

    // Searches the labels and then the buttons below root for part of their text. isVisibleTo()
    // asks whether a child would show if root did, so the answer doesn't depend on root itself
    // being on the screen, while hidden children are still left out. A null root gives false, so
    // the caller's check fails instead of crashing.
    static bool viewsShows(QWidget *root, const QString &text)
    {
        if (!root)
            return false;
        for (QLabel *l : root->findChildren<QLabel *>())
            if (l->isVisibleTo(root) && l->text().contains(text))
                return true;
        for (QAbstractButton *b : root->findChildren<QAbstractButton *>())
            if (b->isVisibleTo(root) && b->text().contains(text))
                return true;
        return false;
    }

    // Declared before the controller that points to it, so it is destroyed after it.
    ArticleService service;
    std::shared_ptr<FakeSpeech> speech = std::make_shared<FakeSpeech>();
    std::unique_ptr<ReadingDetailController> c;
};

TEST(ReadingAloudViewsRulesTest, LabelsOfRateAndSpeed)
{
    // This label scales the rate by 200: 0.05 gives 10 and -0.25 gives -50. Halves round away from
    // zero, so 0.0025, which is half a percent, becomes +1% and -0.0025 becomes -1%. Zero takes a
    // plus sign.
    const std::vector<std::pair<double, QString>> rates{ { 0.05, QStringLiteral("+10%") },
        { -0.25, QStringLiteral("-50%") }, { 0, QStringLiteral("+0%") }, { 0.5, QStringLiteral("+100%") },
        { -0.5, QStringLiteral("-100%") }, { 0.0025, QStringLiteral("+1%") }, { -0.0025, QStringLiteral("-1%") } };
    for (const auto &[rate, label] : rates)
        EXPECT_EQ(ReadingControlsWidget::rateLabel(rate), label) << rate;
    // The sheet labels the same rate on another scale, as one plus the rate: 0.2 reads 1.2x here,
    // where the controls would say +40%.
    const std::vector<std::pair<double, QString>> speeds{ { 0, QStringLiteral("1.0x") },
        { 0.2, QStringLiteral("1.2x") }, { -0.5, QStringLiteral("0.5x") }, { 0.1, QStringLiteral("1.1x") } };
    for (const auto &[rate, label] : speeds)
        EXPECT_EQ(IntensiveListeningPlayer::speedLabel(rate), label) << rate;
    // Progress counts the current paragraph as reached, so it is (index + 1) / count: index 2 of
    // 12 gives 3/12. Index -1 gives 0, index 12 would give 13/12 and is held at 1, and a count of
    // zero must give 0 and not divide.
    EXPECT_DOUBLE_EQ(ReadingControlsWidget::progressValue(-1, 12), 0);
    EXPECT_DOUBLE_EQ(ReadingControlsWidget::progressValue(2, 12), 0.25);
    EXPECT_DOUBLE_EQ(ReadingControlsWidget::progressValue(12, 12), 1) << "past the end the bar stays full";
    EXPECT_DOUBLE_EQ(ReadingControlsWidget::progressValue(0, 0), 0);
}

// Works in both directions: it sets the controller's values and reads the sheet's texts, then taps
// the sheet's controls and reads the same texts again. The sheet follows the controller's values
// through the event loop, hence the spin before each group of checks.
TEST_F(ReadingAloudViewsTest, IntensivePlayerShowsTheControllersState)
{
    c->toggleIntensivePlayer();
    spinEvents(30);
    ASSERT_NE(player(), nullptr);
    EXPECT_TRUE(c->isIntensivePlayerOpen());
    EXPECT_TRUE(c->isPrecisionMode());
    EXPECT_EQ(c->currentParagraphIndex(), 0) << "the first paragraph is made current";
    EXPECT_TRUE(speech->spoken.isEmpty()) << "opening does not speak";
    EXPECT_EQ(player()->positionText(), QStringLiteral("1 / 3"));
    EXPECT_EQ(player()->paragraphText(), c->paragraphs()[0]);
    EXPECT_EQ(player()->intervalLabel(), QStringLiteral("0s"));
    EXPECT_EQ(player()->speedChipLabel(), QStringLiteral("1.0x"));
    EXPECT_EQ(player()->playModeTooltip(), QStringLiteral("顺序播放"));
    EXPECT_EQ(player()->precisionTooltip(), QStringLiteral("精准模式: 开启"));

    c->playbackStatus.set(QStringLiteral("正在朗读第1段..."));
    spinEvents(10);
    EXPECT_TRUE(player()->statusText().isEmpty()) << "only a pause is shown";
    c->playbackStatus.set(QStringLiteral("句间停顿 3秒..."));
    // One tap moves the interval from 0s to 1s and the play mode from sequence to the
    // single-sentence loop. The checks below rely on exactly one tap of each from the opening
    // state.
    player()->tapInterval();
    player()->tapPlayMode();
    player()->chooseSpeed(0.2);
    player()->tapPrecision();
    spinEvents(20);
    EXPECT_EQ(player()->statusText(), QStringLiteral("句间停顿 3秒..."));
    EXPECT_EQ(player()->intervalLabel(), QStringLiteral("1s"));
    EXPECT_EQ(player()->playModeTooltip(), QStringLiteral("单句循环"));
    EXPECT_EQ(player()->speedChipLabel(), QStringLiteral("1.2x"));
    EXPECT_TRUE(player()->speedEntries().contains(QStringLiteral("1.2x ✓")));
    EXPECT_EQ(player()->precisionTooltip(), QStringLiteral("精准模式: 关闭"));
    // A rate of 0.25 matches no speed on offer, so the tick must leave 1.2x without moving to a
    // neighbour.
    c->setReadingRate(0.25);
    spinEvents(10);
    EXPECT_FALSE(player()->speedEntries().join(QString()).contains(QStringLiteral("✓")));

    c->currentParagraphIndex.set(2);
    spinEvents(10);
    EXPECT_EQ(player()->paragraphText(), QStringLiteral("— …")) << "a wordless paragraph is plain text";
    // Index -1 stands for no current paragraph: the sheet shows its waiting text and the position
    // counts from 0.
    c->currentParagraphIndex.set(-1);
    spinEvents(10);
    EXPECT_EQ(player()->paragraphText(), QStringLiteral("准备播放..."));
    EXPECT_EQ(player()->positionText(), QStringLiteral("0 / 3"));
    player()->tapFollowReading();
    spinEvents(10);
    EXPECT_EQ(qobject_cast<IntensiveListeningPlayer *>(window->modalLayer()->topContent()), player())
        << "no follow reading outside the paragraphs";

    c->currentParagraphIndex.set(1);
    spinEvents(10);
    // Words are counted from zero within the current paragraph: Мы, гуляем, по, Красной. The
    // lookup is read from the shared manager, which keeps the last word asked for.
    player()->tapWord(3);
    EXPECT_EQ(WordQueryBottomSheetManager::instance().lastWord(), QStringLiteral("Красной"));
}

TEST_F(ReadingAloudViewsTest, IntensiveWordsAreDottedUnderlinedInTheFaintInkOfTheTheme)
{
    c->toggleIntensivePlayer();
    spinEvents(30);
    ASSERT_NE(player(), nullptr);
    c->currentParagraphIndex.set(1);
    // Highlights a word on purpose, since its own formatting could otherwise replace the dotted
    // underline unnoticed.
    c->currentWordIndex.set(2);
    const QStringList words = ReadingDetailController::wordsOf(c->paragraphs()[1]);
    for (bool dark : { false, true }) {
        setDark(dark);
        spinEvents(30);
        auto *label = player()->findChild<QLabel *>(QStringLiteral("intensiveParagraph"));
        ASSERT_NE(label, nullptr);
        // Parsing the label's HTML into a document lets the test check the resulting formats, so
        // it doesn't depend on how the markup is written.
        QTextDocument shown;
        shown.setHtml(label->text());
        const QColor ink = dark ? QColor(Qt::white) : QColor(Qt::black);
        QStringList underlined;
        for (QTextBlock block = shown.begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment piece = it.fragment();
                const QTextCharFormat format = piece.charFormat();
                // The words are the anchors. What lies between them, such as spaces and the full
                // stop, must have no underline.
                if (!format.isAnchor()) {
                    EXPECT_EQ(format.underlineStyle(), QTextCharFormat::NoUnderline) << piece.text().toStdString();
                    continue;
                }
                underlined << piece.text();
                EXPECT_EQ(format.underlineStyle(), QTextCharFormat::DotLine) << piece.text().toStdString();
                const QColor line = format.underlineColor();
                // rgb() leaves the alpha out, so the ink is compared here and its 20% strength on
                // the next line, with a little room for colour rounding.
                EXPECT_EQ(line.rgb(), ink.rgb()) << "dark " << dark;
                EXPECT_NEAR(line.alphaF(), 0.2, 0.01) << "dark " << dark;
            }
        EXPECT_EQ(underlined, words) << "every word, the highlighted one too, and nothing else";
    }
    setDark(false);
}

TEST_F(ReadingAloudViewsTest, ClosingTheSheetResetsModesAndStops)
{
    c->toggleIntensivePlayer();
    spinEvents(30);
    // Both values differ from what a reset gives, so the checks at the end can tell a reset from
    // values that were never touched.
    c->playMode.set(PlayMode::loopSingle);
    c->intervalSeconds.set(3);
    // "取消" leaves the sheet open; "确认退出" closes it and the controller resets.
    player()->tapClose();
    spinEvents(30);
    // Two open entries: the sheet and the exit question above it.
    ASSERT_EQ(window->modalLayer()->openCount(), 2);
    window->modalLayer()->dismissTop();
    spinEvents(30);
    ASSERT_NE(player(), nullptr);
    EXPECT_TRUE(c->isIntensivePlayerOpen());
    player()->tapClose();
    spinEvents(30);
    auto *confirm = window->modalLayer()->topContent();
    ASSERT_NE(confirm, nullptr);
    // Closing the question with true as its result stands for the confirming answer. The sheet
    // closes some time after that, hence the wait.
    window->modalLayer()->close(confirm, true);
    spinEvents(30);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c->isIntensivePlayerOpen(); }));
    EXPECT_EQ(c->playMode(), PlayMode::sequence);
    EXPECT_EQ(c->intervalSeconds(), 0);
    EXPECT_GE(speech->stopCalls, 1);
}

TEST_F(ReadingAloudViewsTest, TheSheetSlidesAndTheExitQuestionWarnsInDeepOrange)
{
    fw::ModalLayer *layer = window->modalLayer();
    c->toggleIntensivePlayer();
    ASSERT_NE(player(), nullptr);
    // Checked without running events first, while the slide has only just begun.
    EXPECT_TRUE(layer->isAnimating()) << "the sheet comes in";
    const QElapsedTimer since = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !layer->isAnimating(); }));
    // The timer starts a little after the slide does, so up to 50 ms less than the full time is
    // accepted.
    EXPECT_GE(since.elapsed(), ReadingDetailController::intensiveOpenMs - 50);
    // QRect::bottom() is top + height - 1, so a sheet resting on the edge of a layer 760 high has
    // its bottom at 759.
    EXPECT_EQ(player()->geometry().bottom(), layer->height() - 1) << "at rest on the bottom edge";

    player()->tapClose();
    spinEvents(30);
    auto *question = qobject_cast<IntensiveExitDialog *>(layer->topContent());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->titleLabel()->text(), QStringLiteral("退出精听"));
    EXPECT_EQ(question->messageLabel()->text(), QStringLiteral("确定要退出精听模式吗？"));
    EXPECT_EQ(question->icon()->glyph(), Icons::exit_to_app);
    EXPECT_EQ(question->cancelButton()->text(), QStringLiteral("取消"));
    EXPECT_EQ(question->confirmButton()->text(), QStringLiteral("确认退出"));
    EXPECT_EQ(question->confirmButton()->fillColour(), QColor(0xFF, 0x57, 0x22));
    EXPECT_EQ(question->confirmButton()->labelColour(), QColor(Qt::white));

    // "确认退出": the controller hears of the close at once; the sheet's picture goes on sliding out.
    question->confirmButton()->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !c->isIntensivePlayerOpen(); }));
    // The layer stops counting the sheet as open before its slide out has ended. Code that needs
    // the layer to be gone must wait for the animation, as done below, and not for hasOpen().
    EXPECT_FALSE(layer->hasOpen());
    EXPECT_TRUE(layer->isAnimating()) << "the sheet goes out";
    ASSERT_TRUE(testsupport::waitUntil([&] { return !layer->isAnimating(); }));
    EXPECT_FALSE(layer->isVisible());
}

TEST_F(ReadingAloudViewsTest, ControlsShowProgressAndCallTheController)
{
    // Both layouts watch one controller, so a change made through either must show in the other.
    ReadingControlsWidget full(viewsArticle(), false, c.get(), false, window.get());
    ReadingControlsWidget compact(viewsArticle(), true, c.get(), true, window.get());
    for (ReadingControlsWidget *w : { &full, &compact }) {
        EXPECT_EQ(w->statusTitle(), QStringLiteral("准备就绪"));
        EXPECT_EQ(w->playGlyphName(), QStringLiteral("play"));
        EXPECT_DOUBLE_EQ(w->progress(), 0);
    }
    EXPECT_EQ(full.statusLine(), QStringLiteral("点击播放开始朗读"));
    EXPECT_EQ(full.positionText(), QStringLiteral("0 / 3"));
    EXPECT_EQ(compact.positionText(), QStringLiteral("0 / 3"));
    // The state is set by hand and nothing is spoken, so the views are checked apart from the
    // reading itself.
    c->isPlaying.set(true);
    c->currentParagraphIndex.set(1);
    c->playbackStatus.set(QStringLiteral("正在朗读第2段..."));
    spinEvents(10);
    for (ReadingControlsWidget *w : { &full, &compact }) {
        EXPECT_EQ(w->statusTitle(), QStringLiteral("正在朗读"));
        EXPECT_EQ(w->playGlyphName(), QStringLiteral("pause"));
        EXPECT_DOUBLE_EQ(w->progress(), 2.0 / 3.0);
        EXPECT_EQ(w->positionText(), QStringLiteral("2 / 3"));
    }
    EXPECT_EQ(full.statusLine(), QStringLiteral("正在朗读第2段..."));
    c->isPlaying.set(false);
    c->isCompleted.set(true);
    // Index 3 is one past the last paragraph. The text would read 4 / 3 if the position were not
    // held at the count.
    c->currentParagraphIndex.set(3);
    spinEvents(10);
    EXPECT_EQ(full.playGlyphName(), QStringLiteral("replay"));
    EXPECT_EQ(full.positionText(), QStringLiteral("3 / 3")) << "past the end the numbers stay at the end";
    // The slider moves in steps of 0.05 and sets the rate at every change.
    full.slider()->setValue(1);
    EXPECT_DOUBLE_EQ(c->readingRate(), 0.05);
    spinEvents(10);
    EXPECT_EQ(compact.rateText(), QStringLiteral("+10%"));
    EXPECT_EQ(compact.slider()->value(), 1);
    // Replay reads from the first paragraph.
    speech->itemMs = 100'000;
    // The index is still past the end from the steps above, so hearing paragraph 0 proves that the
    // replay starts over.
    full.tapPlay();
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return !speech->spoken.isEmpty(); }));
    EXPECT_EQ(speech->spoken[0].text, c->paragraphs()[0]);
    full.tapStop();
    spinEvents(10);
    EXPECT_FALSE(c->isPlaying());

    // Without paragraphs: no bar in the full layout, the hint in the compact one.
    Article empty = viewsArticle();
    empty.content.clear();
    c->onClose();
    c = std::make_unique<ReadingDetailController>(
        QString(), QVariant::fromValue(empty), &service, speech,
        [](QStringList, QString) -> QCoro::Task<> { co_return; }, [] {});
    c->onInit();
    ReadingControlsWidget bare(empty, false, c.get(), false);
    ReadingControlsWidget bareCompact(empty, false, c.get(), true);
    EXPECT_FALSE(bare.showsProgress());
    EXPECT_FALSE(bareCompact.showsProgress());
    EXPECT_EQ(bareCompact.statusLine(), QStringLiteral("点击播放按钮开始朗读"));
}

TEST_F(ReadingAloudViewsTest, Shots)
{
    // The intensive sheet with a highlighted word and a pause status.
    c->toggleIntensivePlayer();
    // A shot taken during the slide would catch the sheet part of the way up.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !window->modalLayer()->isAnimating(); }));
    shootBoth(QStringLiteral("intensive_player"), nullptr, QStringLiteral("句间停顿 3秒..."), [&] {
        c->currentWordIndex.set(2);
        c->intervalSeconds.set(3);
        c->playMode.set(PlayMode::loopSingle);
        c->playbackStatus.set(QStringLiteral("句间停顿 3秒..."));
    });
    // The exit question takes the theme it is asked in.
    for (bool dark : { false, true }) {
        setDark(dark);
        spinEvents(40);
        // The question is asked again for each theme. It is then dismissed without confirming,
        // which keeps the sheet open for the next round.
        player()->tapClose();
        spinEvents(40);
        shoot(QStringLiteral("intensive_exit_") + (dark ? QStringLiteral("dark") : QStringLiteral("light")), nullptr,
            QStringLiteral("确定要退出精听模式吗？"));
        window->modalLayer()->dismissTop();
        spinEvents(10);
    }
    setDark(false);
    // The sheet has to go before the controls are shot, or it would lie over them.
    window->modalLayer()->dismissAll();
    spinEvents(30);

    // The controls, full and compact, during a reading.
    c->isPlaying.set(true);
    c->currentParagraphIndex.set(1);
    c->playbackStatus.set(QStringLiteral("正在朗读第2段..."));
    c->readingRate.set(0.1);
    // Built in each theme, as the page builds them again on a theme change.
    for (bool compact : { false, true })
        for (bool dark : { false, true }) {
            setDark(dark);
            spinEvents(30);
            // A new holder for each shot, destroyed with its controls at the end of the round, so
            // that no earlier one stays in the window.
            auto holder = std::make_unique<QWidget>(window.get());
            holder->setGeometry(0, 0, 420, compact ? 360 : 420);
            // A plain QWidget paints no background of its own accord as a child. Filling it from
            // the palette puts the controls on the page colour of the theme.
            holder->setAutoFillBackground(true);
            QPalette palette = holder->palette();
            palette.setColor(QPalette::Window, DesignTokens::pageBackground(dark));
            holder->setPalette(palette);
            auto *controls = new ReadingControlsWidget(viewsArticle(), false, c.get(), compact, holder.get());
            // A margin of 16 on each side: in the full layout 420 - 2 * 16 leaves a width of 388.
            controls->setGeometry(16, 16, compact ? 288 : 388, compact ? 320 : 380);
            holder->show();
            holder->raise();
            shoot(QStringLiteral("controls_%1_%2")
                      .arg(compact ? QStringLiteral("compact") : QStringLiteral("full"),
                          dark ? QStringLiteral("dark") : QStringLiteral("light")),
                holder.get(), QStringLiteral("正在朗读"));
        }
    setDark(false);
    c->isPlaying.set(false);

    // The follow-reading dialog: ready, recording, scored and failed, without the sheet's toast.
    testsupport::takeToasts(window.get(), false);
    // Started without waiting for its end, because the test has to go on and drive the dialog that
    // it opens.
    fw::fireAndForget(c->startFollowReading(0, c->paragraphs()[0]), QStringLiteral("test"));
    spinEvents(30);
    ASSERT_NE(qobject_cast<FollowReadingDialog *>(window->modalLayer()->topContent()), nullptr);
    shootBoth(QStringLiteral("follow_dialog_ready"), nullptr, QStringLiteral("先听原文，然后点击跟读测评按钮"));
    // The recording state is set straight on the controller, so no microphone or scoring service
    // is needed for the shot.
    shootBoth(QStringLiteral("follow_dialog_recording"), nullptr, QStringLiteral("停止测评"), [&] {
        c->isRecording.set(true);
        c->isEvaluating.set(true);
        c->recordingDuration.set(75);
    });
    // Both flags are cleared first, so the result is not shown together with a running recording.
    c->isRecording.set(false);
    c->isEvaluating.set(false);
    FollowReadingResult scored;
    scored.overall = 89.9;
    scored.pronunciation = 92;
    scored.fluency = 85;
    scored.completeness = 100;
    shootBoth(QStringLiteral("follow_dialog_scored"), nullptr, QStringLiteral("综合评分"),
        [&] { c->evaluationResult.set(scored); });
    // The failure replaces the scored result in the same dialog. The shot looks only for the start
    // of the message, which is enough because the text search accepts a partial match.
    shootBoth(QStringLiteral("follow_dialog_failed"), nullptr, QStringLiteral("解析结果失败: "), [&] {
        c->evaluationResult.set(
            FollowReadingResult::failure(QStringLiteral("解析结果失败: ") + FollowReadingResult::missingResultMessage));
    });
    window->modalLayer()->dismissAll();
    spinEvents(30);
}

} // namespace
