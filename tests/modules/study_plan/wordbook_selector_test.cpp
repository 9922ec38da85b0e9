/*
 * Opens the wordbook selector sheet in a bare window over a fake server and checks what it
 * answers, what it shows when there are no books, and how its options animate. open() starts the
 * sheet in the background and returns it once loading has ended; the test then taps or dismisses
 * it and waits for done before reading result. Both fields belong to the fixture and are reset at
 * each opening, so a test can open the sheet several times. The last test covers the cover's
 * title, icon and colour rules without a window.
 */
#include "support/app_harness.h"
#include "support/frozen_animation_clock.h"

#include "config/api.h"
#include "design/icons.h"
#include "framework/modal_layer.h"
#include "modules/study_plan/wordbook_cover.h"
#include "modules/study_plan/wordbook_selector_page.h"
#include "utils/sp_service.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

namespace {

using testsupport::Response;

// The list is pasted in as text, so it must be valid JSON itself: "[]" gives
// {"code":2000,"message":"ok","data":[]}.
QByteArray books(const char *list)
{
    return QByteArray(R"({"code":2000,"message":"ok","data":)") + list + "}";
}

class WordbookSelectorTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        // The data root and the clock are set before the services start, so that these come up
        // with them. The window is needed by open(), which looks for the sheet in its modal layer.
        useFreshDataRoot();
        useManualClock();
        startServices();
        useOfflineProbe();
        useFakeServer();
        quietUi();
        showBareWindow(QSize(800, 900));
    }

    /// Opens the sheet and waits for its book list.
    WordbookSelectorPage *open(const QByteArray &answer)
    {
        server->on("POST", QStringLiteral("/api/wordbooks/userWordbooks"), Response::json(answer));
        // Without this reset a second opening in the same test would find done still true and read
        // the result of the first.
        result.reset();
        done = false;
        // The task ends only when the sheet closes, so it cannot be awaited here; the test has to
        // go on and use the sheet.
        fw::fireAndForget(run(this), QStringLiteral("test.selector"));
        // Relies on the sheet being in the modal layer as soon as run() first suspends. If
        // something else is on top the cast gives null, hence the ASSERT_NE after each open().
        auto *sheet = qobject_cast<WordbookSelectorPage *>(window->modalLayer()->topContent());
        if (sheet)
            testsupport::waitUntil(
                [&] { return !fw::Container::instance().find<WordbookSelectorController>().isLoading.value(); });
        testsupport::spinEvents(0);
        return sheet;
    }
    // A static function taking a pointer, because the coroutine keeps its parameters across the
    // suspension. The fixture must still be alive when it resumes, as it writes to the fixture's
    // fields. result is set before done, so whoever sees done may read result.
    static QCoro::Task<> run(WordbookSelectorTest *self)
    {
        QCoro::Task<std::optional<QVariantMap>> shown = WordbookSelectorPage::show();
        self->result = co_await std::move(shown);
        self->done = true;
    }
    // Sends a real press and release to the middle of the widget, so its own mouse handling is
    // tested too.
    void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    // No value means the sheet closed without a choice. While the sheet is still open it has no
    // value either, so check done first.
    std::optional<QVariantMap> result;
    bool done = false;
};

} // namespace

TEST_F(WordbookSelectorTest, ACardAnswersTheSelectionsOfThatMoment)
{
    WordbookSelectorPage *sheet = open(books(R"([{"wordbookId":"b1","title":"基础俄语词汇大全","category":"基础俄语"},
        {"wordbookId":"b2","title":"商务"}])"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->bookCards().size(), 2);
    // The first mode and the first source are the defaults; the card tapped below answers them as
    // traditional and newWords.
    EXPECT_TRUE(sheet->modeOptions()[0]->isSelected());
    EXPECT_TRUE(sheet->sourceOptions()[0]->isSelected());
    screenshot(QStringLiteral("study_plan"), QStringLiteral("wordbook_selector_light"));

    tap(sheet->bookCards()[1]);
    // The tap closes the sheet, so the sheet pointer is not used again until the next open()
    // assigns it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    ASSERT_TRUE(result.has_value());
    const std::optional<WordbookSelection> plain = WordbookSelection::fromResult(*result);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->bookId, QStringLiteral("b2"));
    EXPECT_EQ(plain->bookName, QStringLiteral("商务"));
    EXPECT_EQ(plain->learningMode, LearningMode::traditional);
    EXPECT_EQ(plain->dataSource, DataSourceType::newWords);
    EXPECT_FALSE(fw::Container::instance().isRegistered<WordbookSelectorController>())
        << "the controller goes with the sheet";

    sheet = open(books(R"([{"wordbookId":"b1","title":"基础俄语词汇大全","category":"基础俄语"}])"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->modeOptions()[0]->isSelected()) << "each opening starts afresh";
    // Both options are picked before the card, because tapping a card closes the sheet with
    // whatever is selected then. Source 1 comes back as review, mode 2 as sentenceFlashcard.
    tap(sheet->sourceOptions()[1]);
    tap(sheet->modeOptions()[2]);
    testsupport::spinEvents(0);
    EXPECT_TRUE(sheet->sourceOptions()[1]->isSelected());
    EXPECT_FALSE(sheet->sourceOptions()[0]->isSelected());
    tap(sheet->bookCards()[0]);
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    const std::optional<WordbookSelection> chosen = WordbookSelection::fromResult(*result);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->dataSource, DataSourceType::review);
    EXPECT_EQ(chosen->learningMode, LearningMode::sentenceFlashcard);
    EXPECT_EQ(result->value(QStringLiteral("bookName")).toString(), QStringLiteral("基础俄语词汇大全"));
}

TEST_F(WordbookSelectorTest, DismissingAnswersNothingAndAnEmptyListSaysWhereToAddBooks)
{
    // Signed in on purpose: a guest with an empty list gets the sign-in text instead of the hint
    // about the store.
    signIn(QStringLiteral("tok-selector-abcdefghijklmnop"), UserInfoBean{ .userId = QStringLiteral("u-1") });
    setDark(true);
    WordbookSelectorPage *sheet = open(books("[]"));
    ASSERT_NE(sheet, nullptr);
    auto *empty = sheet->findChild<QLabel *>(QStringLiteral("emptyBooks"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("暂无可用词书，请在词书商店添加词书"));
    screenshot(QStringLiteral("study_plan"), QStringLiteral("wordbook_selector_empty_dark"));
    // Closing without a card still completes the awaited task, but with no value.
    window->modalLayer()->dismissTop();
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    EXPECT_FALSE(result.has_value());

    // Sent without books(), as this answer has an error code and no data.
    sheet = open(R"({"code":500,"message":"boom"})");
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(sheet->findChild<QLabel *>(QStringLiteral("emptyBooks")), nullptr)
        << "a failed list shows the empty text";
    // Closing the sheet lets run() finish while the fixture still exists; otherwise it would be
    // left suspended with a pointer to it.
    window->modalLayer()->dismissTop();
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
}

TEST_F(WordbookSelectorTest, AGuestIsAskedToSignInAndAnUnreachableServerIsNamedWithARetry)
{
    // Signed out, the empty list is no reason to visit the store: the sheet leads to the sign-in.
    WordbookSelectorPage *sheet = open(books("[]"));
    ASSERT_NE(sheet, nullptr);
    auto *empty = sheet->findChild<QLabel *>(QStringLiteral("emptyBooks"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), WordbookSelectorPage::signInText);
    auto *action = sheet->findChild<QAbstractButton *>(QStringLiteral("emptyBooksAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), WordbookSelectorPage::signInButtonText);
    screenshot(QStringLiteral("study_plan"), QStringLiteral("wordbook_selector_guest_light"));
    bool asked = false;
    // Connected before the click, since the click also closes the sheet. With the sheet as context
    // object the connection ends with it.
    QObject::connect(sheet, &WordbookSelectorPage::signInRequested, sheet, [&asked] { asked = true; });
    action->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    EXPECT_TRUE(asked);
    EXPECT_FALSE(result.has_value()) << "asking to sign in chooses no book";

    // Signed in but the server cannot be reached: the network is named, and a retry loads the list.
    signIn(QStringLiteral("tok-selector-abcdefghijklmnop"), UserInfoBean{ .userId = QStringLiteral("u-1") });
    // The base address is shared by the whole process, so it is kept here and put back before the
    // retry.
    const QString reachable = Api::baseUrl;
    // A local port where no server is expected, so the connection fails at once. The answer that
    // open() registers is not reached.
    Api::baseUrl = QStringLiteral("http://127.0.0.1:1");
    sheet = open(books("[]"));
    ASSERT_NE(sheet, nullptr);
    empty = sheet->findChild<QLabel *>(QStringLiteral("emptyBooks"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("网络或者服务器连接失败，请检查网络设置或稍后重试"));
    action = sheet->findChild<QAbstractButton *>(QStringLiteral("emptyBooksAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), WordbookSelectorPage::retryText);
    // The address and the new answer must both be in place before the click, so that the retry
    // reaches the fake server and finds one book.
    Api::baseUrl = reachable;
    server->on("POST", QStringLiteral("/api/wordbooks/userWordbooks"),
        Response::json(books(R"([{"wordbookId":"b1","title":"基础俄语词汇大全"}])")));
    action->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheet->bookCards().size() == 1; }));
    window->modalLayer()->dismissTop();
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
}

TEST_F(WordbookSelectorTest, ChoicesBlendToTheirNewLookOverTwoHundredMilliseconds)
{
    WordbookSelectorPage *sheet = open(books(R"([{"wordbookId":"b1","title":"基础俄语"}])"));
    ASSERT_NE(sheet, nullptr);
    SelectorOption *traditional = sheet->modeOptions()[0];
    SelectorOption *progressive = sheet->modeOptions()[3];
    // selection() runs from 0.0 for unselected to 1.0 for selected. An exact 1.0 right after
    // opening shows that the default is not faded in.
    EXPECT_EQ(traditional->selection(), 1.0) << "the sheet opens with its choices in place";
    ASSERT_EQ(sheet->sourceOptions().size(), 3);
    EXPECT_EQ(sheet->sourceOptions()[1]->icon(), std::optional<IconName>(Icons::replay)) << "复习模式 shows replay";
    EXPECT_EQ(progressive->selection(), 0.0);

    {
        // Animations advance by clock.step() here, so the halfway state can be checked without
        // real waiting. The block ends this clock before the sheet is dismissed.
        testsupport::SteppedAnimationClock clock;
        tap(progressive);
        // The looks pass through mixed steps instead of jumping.
        clock.step(SelectionBlend::durationMs / 2);
        // Only the open range is checked, so the easing curve may change. The old choice fades out
        // while the new one fades in.
        EXPECT_GT(progressive->selection(), 0.0);
        EXPECT_LT(progressive->selection(), 1.0);
        EXPECT_GT(traditional->selection(), 0.0);
        EXPECT_LT(traditional->selection(), 1.0);
        // With the 200 ms of the test's name this is the second step of 100, which completes the
        // blend, so the end values are exact.
        clock.step(SelectionBlend::durationMs / 2);
        EXPECT_EQ(progressive->selection(), 1.0);
        EXPECT_EQ(traditional->selection(), 0.0);
        EXPECT_TRUE(progressive->isSelected());
        EXPECT_FALSE(traditional->isSelected());

        tap(sheet->sourceOptions()[2]);
        clock.step(SelectionBlend::durationMs);
        EXPECT_EQ(sheet->sourceOptions()[2]->selection(), 1.0);
        EXPECT_EQ(sheet->sourceOptions()[0]->selection(), 0.0);
    }
    window->modalLayer()->dismissTop();
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
}

TEST(WordbookCoverTest, ShortTitlesAndIconsFollowTheFirstMatchingRule)
{
    // The limit is six characters: the eight of this title are cut to six plus "...", while the
    // next title has exactly six and stays whole.
    EXPECT_EQ(WordbookCover::shortTitle(QStringLiteral("基础俄语词汇大全")), QStringLiteral("基础俄语词汇..."));
    EXPECT_EQ(WordbookCover::shortTitle(QStringLiteral("六个字的书名")), QStringLiteral("六个字的书名"));
    EXPECT_EQ(WordbookCover::shortTitle(QString()), QString());
    // The family emoji is one character, the thumb with its skin tone another, and ёжик adds four,
    // which makes six; the two exclamation marks are cut. Counting code units or code points would
    // cut much earlier.
    EXPECT_EQ(WordbookCover::shortTitle(QStringLiteral("👨‍👩‍👧‍👦👍🏽ёжик!!")),
        QStringLiteral("👨‍👩‍👧‍👦👍🏽ёжик..."))
        << "joined emoji count as one character";

    // The pairs show where the rules meet: 大学俄语四级 gets the school icon but 大学商务 the business one,
    // so 大学 alone does not decide. Spaces around a name are ignored, and "Business" matches while
    // "business english" falls through to the book.
    const std::pair<std::optional<QString>, IconName> icons[] = {
        { QStringLiteral("基础俄语"), Icons::school },
        { QStringLiteral("初中"), Icons::school },
        { QStringLiteral("高中必修"), Icons::school },
        { QStringLiteral("大学俄语四级"), Icons::school },
        { QStringLiteral("外贸函电"), Icons::business_center },
        { QStringLiteral("大学商务"), Icons::business_center },
        { QStringLiteral("用户分享"), Icons::share },
        { QStringLiteral("  BasicVudedin "), Icons::school },
        { QStringLiteral("JuniorHigh"), Icons::school },
        { QStringLiteral("Business"), Icons::business_center },
        { QStringLiteral("business english"), Icons::book },
        { QStringLiteral("日常生活"), Icons::book },
        { std::nullopt, Icons::book },
    };
    for (const auto &[category, icon] : icons)
        EXPECT_EQ(WordbookCover::icon(category), icon) << category.value_or(QStringLiteral("none")).toStdString();
    // An unknown category and a missing one share the same fallback colour.
    EXPECT_EQ(WordbookCover::color(std::nullopt), WordbookCover::color(QStringLiteral("其它")));
    EXPECT_NE(WordbookCover::color(QStringLiteral("基础俄语")), WordbookCover::color(std::nullopt));
}
