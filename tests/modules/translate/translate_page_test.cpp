/*
 * Runs the translate page in a test window with a signed-in user, scripted HTTP answers and a fake
 * speech service, and checks what the user sees and what the server receives. A test registers its
 * answers, types into the input card, lets the event loop run so the button catches up, and
 * clicks. The controller's request then leads to a result card and, for the target ru, to a second
 * request that fills the grammar card. Answers, repaints and layout arrive through the event loop,
 * so the checks come after a spin or a wait on a state.
 */
#include "design/design_tokens.h"
#include "modules/text_check/text_tools_fixture.h"

#include "app_pages.h"
#include "config/routes.h"
#include "design/palette.h"
#include "framework/modal_layer.h"
#include "modules/translate/translate_controller.h"
#include "modules/translate/translate_page.h"
#include "modules/translate/widgets/translate_language_sheet.h"
#include "support/doubles/fake_speech.h"
#include "support/frozen_animation_clock.h"
#include "support/http_answers.h"
#include "widgets/animated_size_box.h"
#include "widgets/fade_rise.h"
#include "widgets/word_lookup/clickable_word.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>

#include <algorithm>
#include <memory>

namespace {

using testsupport::Response;

const QString kTpPath = QStringLiteral("/api/ai/translate");
const QString kTpGrammar = QStringLiteral("/api/text-check/check");

// Wraps a translation in the success envelope the page expects. The answer's sourceLanguage is zh
// whatever the controller has selected, so a test that switches the source must not draw
// conclusions from that field.
QByteArray tpTranslation(const QString &text, const QString &target = QStringLiteral("ru"))
{
    Json d = Json::object({ { "translatedText", toStdString(text) }, { "fromCache", false }, { "sourceLanguage", "zh" },
        { "targetLanguage", toStdString(target) } });
    return QByteArray::fromStdString(
        Json::object({ { "success", true }, { "code", 2000 }, { "message", "ok" }, { "data", d } }).dump());
}

// Builds a grade with a chosen number of errors; zero gives empty arrays rather than missing keys.
// The first entry of the spelling list carries the errorType grammar and the later ones spelling,
// so tpGrade(4, 3) yields seven errors of which five are typed grammar. The fractional overall
// score lets a test see the rounding.
QByteArray tpGrade(int grammar, int spelling, double overall = 89.6,
    const QString &corrected = QStringLiteral("Мне нужно что-то купить."))
{
    Json g = Json::array();
    for (int i = 0; i < grammar; ++i)
        g.push_back(Json::object({ { "errorText", "нужна" }, { "correction", "нужно" },
            { "description", "中性形式与 что-то 搭配" }, { "errorType", "grammar" } }));
    Json s = Json::array();
    for (int i = 0; i < spelling; ++i)
        s.push_back(Json::object({ { "errorText", "купит" }, { "correction", "купить" },
            { "errorType", i == 0 ? "grammar" : "spelling" } }));
    Json d = Json::object({ { "originalText", "Мне нужна что-то купит." }, { "correctedText", toStdString(corrected) },
        { "overallScore", overall }, { "grammarScore", 59.9 }, { "spellingScore", 60 }, { "grammarErrors", g },
        { "spellingErrors", s }, { "overallComment", "句子基本通顺。" },
        { "suggestions", Json::array({ "注意中性代词的一致", "动词不定式以 -ть 结尾" }) } });
    return QByteArray::fromStdString(
        Json::object({ { "success", true }, { "code", 2000 }, { "message", "ok" }, { "data", d } }).dump());
}

// Collects the texts of the labels below root, at any depth, leaving out those hidden somewhere
// between themselves and the window. Visibility is asked relative to the window, so the result
// does not depend on the window itself being on screen. The order is that of findChildren, and
// root's own text is not included.
QStringList tpLabels(const QWidget *root)
{
    QStringList out;
    for (const QLabel *l : root->findChildren<QLabel *>())
        if (l->isVisibleTo(root->window()))
            out << l->text();
    return out;
}

// Opens the translate route for each test and keeps direct pointers to the page and its
// controller. The ASSERT checks in SetUp matter: after a fatal failure there, GoogleTest skips the
// test body, which would otherwise use null pointers.
class TranslatePageTest : public testsupport::TextToolsTest {
protected:
    void SetUp() override
    {
        // Has to come before the base SetUp, because this fixture shows its own window with the
        // translate route further down.
        withBareWindow = false;
        TextToolsTest::SetUp();
        speech = std::make_shared<FakeSpeech>();
        // The speech service is set on the class, not on one card, so it outlives this test unless
        // it is taken back. The teardown step clears it, and the next test starts without this
        // test's fake.
        TranslateResultCard::setSpeech(speech);
        atTearDown([] { TranslateResultCard::setSpeech(nullptr); });
        UserInfoBean user;
        user.userId = QStringLiteral("u1");
        user.nickname = QStringLiteral("学习者");
        // Signing in comes before the push, since the route is guarded and the page is expected to
        // open at once.
        signIn(QStringLiteral("tok-translate"), user);
        QList<fw::RoutePage> routes;
        // Takes the route from the application's own table, so the test runs with the real page
        // builder and middlewares. Exactly one entry may carry the name; a missing or doubled
        // route stops the test here.
        for (const fw::RoutePage &page : AppPages::pages())
            if (page.name == Routes::translate)
                routes << page;
        ASSERT_EQ(routes.size(), 1);
        ASSERT_FALSE(routes.first().middlewares.isEmpty()) << "the route keeps its sign-in guard";
        showWindow(routes, QSize(420, 860));
        push(Routes::translate);
        testsupport::spinEvents(10);
        page = currentPage<TranslatePage>();
        ASSERT_TRUE(page);
        controller = &find<TranslateController>();
    }
    // Performs one whole translation as a user would: answer registered, text typed, button
    // clicked, result awaited. An ASSERT in here returns from this helper alone and the calling
    // test goes on, which is why callers check resultCard() before they use it.
    void translate(const QString &text, const QByteArray &answer)
    {
        server->on("POST", kTpPath, Response::json(answer));
        page->inputCard()->field()->setPlainText(text);
        // The button follows the text through the event loop; without this spin the click could
        // land on a button that is still disabled.
        testsupport::spinEvents(10);
        QTest::mouseClick(page->actionButton(), Qt::LeftButton);
        // The wait relies on the click having switched isTranslating() on before it returns; were
        // it switched on later, the condition would hold at once and the checks would run too
        // early. The spin after it gives the page time to build the result card.
        ASSERT_TRUE(testsupport::waitUntil([this] { return !controller->isTranslating(); }));
        testsupport::spinEvents(20);
    }

    std::shared_ptr<FakeSpeech> speech;
    // Borrowed pointers, set anew in SetUp. They belong to the page on screen, so a test that
    // leaves the page must not use them afterwards.
    TranslatePage *page = nullptr;
    TranslateController *controller = nullptr;
};

} // namespace

TEST_F(TranslatePageTest, TheButtonAndTheFloatingButtonsFollowTheSourceText)
{
    TranslateInputCard *input = page->inputCard();
    EXPECT_FALSE(page->actionButton()->isEnabled());
    EXPECT_FALSE(input->copyButton()->isVisibleTo(page));
    input->field()->setPlainText(QStringLiteral("   \n  "));
    testsupport::spinEvents(10);
    EXPECT_FALSE(page->actionButton()->isEnabled()) << "spaces only";
    EXPECT_FALSE(input->clearButton()->isVisibleTo(page));
    // Repeating the word with its trailing blank 501 times gives 501 words, one above the limit of
    // 500 shown in the chip.
    input->field()->setPlainText(QStringLiteral("слово ").repeated(501));
    testsupport::spinEvents(10);
    EXPECT_TRUE(page->actionButton()->isEnabled()) << "over the limit it still invites a tap";
    EXPECT_EQ(input->wordChip()->text(), QStringLiteral("501 / 500"));
    EXPECT_TRUE(input->wordChip()->styleSheet().contains(QStringLiteral("rgba(244,67,54,1.000)")));
    EXPECT_TRUE(input->copyButton()->isVisibleTo(page));
    QTest::mouseClick(page->actionButton(), Qt::LeftButton);
    testsupport::spinEvents(10);
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("输入文本超出字数限制（最多 500 个单词）")));
    // The limit is enforced before the network: the tap ends in a toast, no request goes out, and
    // the empty state stays where the result would be.
    EXPECT_EQ(server->requestCount("POST", kTpPath), 0);
    EXPECT_TRUE(page->emptyState()->isVisibleTo(page));
    screenshot(QStringLiteral("translate"), QStringLiteral("over_limit_compact_light"));
}

TEST_F(TranslatePageTest, ARerororResultHasTappableWordsTheThreeActionsAndTheGrammarCard)
{
    // Registered before the translation, because the grade request follows the translation without
    // a further click.
    server->on("POST", kTpGrammar, Response::json(tpGrade(4, 3)));
    translate(
        QStringLiteral("我需要买点东西。"), tpTranslation(QStringLiteral("Мне нужно что-то купить в 2 часа, OK?")));
    ASSERT_TRUE(page->resultCard());
    ClickableText *words = page->resultCard()->wordText();
    ASSERT_TRUE(words);
    QStringList tappable;
    // Rebuilds the list of tappable words from the spans. In the sentence, что-то gives two words,
    // while 2, OK and the punctuation are present as spans that cannot be tapped.
    for (const ClickableTextSpan &span : words->currentSpans())
        if (span.tappable)
            tappable << span.text;
    EXPECT_EQ(tappable, (QStringList{ "Мне", "нужно", "что", "то", "купить", "в", "часа" }))
        << "a hyphen splits, digits and Latin stay plain";
    QStringList actions;
    for (QPushButton *b : page->resultCard()->actions())
        actions << b->text();
    EXPECT_EQ(actions, (QStringList{ "查询整句", "播放发音", "复制内容" }));
    // The search compares text and tappable flag together, so it finds the word то itself. indexOf
    // gives -1 when the span is missing.
    const int thing = int(words->currentSpans().indexOf(ClickableTextSpan{ QStringLiteral("то"), true }));
    words->tapSpan(thing);
    EXPECT_EQ(wordQueryBottomSheetManager().lastWord(), QStringLiteral("то"));
    // Closes what the tap opened before the test goes on to the card's own buttons.
    window->modalLayer()->dismissAll();

    // Index 1 is the playback action, as the list checked above shows. The spoken text must be the
    // full sentence, including the digit and the Latin part that are not tappable.
    QTest::mouseClick(page->resultCard()->actions().at(1), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([this] { return !speech->spoken.isEmpty(); }));
    EXPECT_EQ(speech->spoken.last().language, QStringLiteral("ru"));
    EXPECT_EQ(speech->spoken.last().text, QStringLiteral("Мне нужно что-то купить в 2 часа, OK?"));

    ASSERT_TRUE(
        testsupport::waitUntil([this] { return page->grammarCard()->shows() == TranslateGrammarCard::Shows::result; }));
    testsupport::spinEvents(20);
    // Four grammar and three spelling entries make 7 errors. The card lists the first 5 and sums
    // up the remaining 7 - 5 = 2 in one line.
    const QStringList labels = tpLabels(page->grammarCard());
    EXPECT_TRUE(labels.contains(QStringLiteral("7 个错误")));
    EXPECT_TRUE(labels.contains(QStringLiteral("还有 2 个错误...")));
    EXPECT_EQ(page->grammarCard()->findChildren<QWidget *>(QStringLiteral("translateGrammarError")).size(), 5);
    // The five listed entries are the four grammar ones and the first spelling one. The tag
    // follows each entry's errorType and not the list it came from, so the fifth reads 语法 as well.
    QStringList tags;
    for (QWidget *tag : page->grammarCard()->findChildren<QWidget *>(QStringLiteral("translateGrammarTag")))
        tags << tpLabels(tag);
    EXPECT_EQ(tags, (QStringList{ "语法", "语法", "语法", "语法", "语法" }))
        << "the first spelling entry says grammar and is tagged so";
    EXPECT_TRUE(labels.contains(QStringLiteral("90"))) << "89.6 rounds up";
    ASSERT_TRUE(page->grammarCard()->copyChip());
    QTest::mouseClick(page->grammarCard()->copyChip(), Qt::LeftButton);
    // The clipboard must hold the correctedText of the grade, not the translation shown in the
    // result card, which is a longer sentence.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Мне нужно что-то купить."));
    EXPECT_TRUE(toastMessages().contains(QStringLiteral("修正文本已复制")));

    // One width on either side of the 600 px switch: 420 gives the compact layout and 1280 the
    // large one. The card is asked for again after the resize, as the layout switch may have built
    // a new one.
    for (const QSize size : { QSize(420, 1500), QSize(1280, 1000) }) {
        window->resize(size);
        testsupport::spinEvents(30);
        EXPECT_EQ(page->isLarge(), size.width() >= 600);
        ASSERT_TRUE(page->resultCard()) << "the result survives the layout switch";
        for (const bool dark : { false, true }) {
            setDark(dark);
            testsupport::spinEvents(30);
            // Takes away the toast left by the copy click, so it does not end up in the pictures.
            takeToastsFromWindow(false);
            screenshot(QStringLiteral("translate"),
                QStringLiteral("result_%1_%2").arg(page->isLarge() ? "large" : "compact", dark ? "dark" : "light"));
        }
        setDark(false);
    }
}

// Every change of the page moves smoothly: the button blends its look (300 ms) and fades its new
// content in (250 ms); the result card (500 ms, 20 px), the grade's loading panel (400 ms, 12 px)
// and its card (500 ms, 20 px) fade in while rising; the compact result area changes its height
// over 350 ms.
TEST_F(TranslatePageTest, ChangesFadeRiseAndBlendInsteadOfJumping)
{
    // Stops animations from advancing by themselves. From here on the test moves each one with
    // setCurrentTime, so the values in between can be checked without depending on how fast the
    // machine is.
    testsupport::FrozenAnimationClock frozen;
    TranslateActionButton *button = page->actionButton();
    EXPECT_EQ(button->liveness(), 0.0);
    page->inputCard()->field()->setPlainText(QStringLiteral("我需要买点东西。"));
    testsupport::spinEvents(10);
    EXPECT_EQ(button->liveness(), 0.0) << "the gradient blends in, it does not jump";
    ASSERT_TRUE(button->decorationAnimation());
    EXPECT_EQ(button->decorationAnimation()->duration(), TranslateActionButton::decorationMs);
    // Half of the duration must give a value strictly between the ends, which a jump to either
    // look would fail. The exact value is left open, so the easing curve may change.
    button->decorationAnimation()->setCurrentTime(TranslateActionButton::decorationMs / 2);
    EXPECT_GT(button->liveness(), 0.0);
    EXPECT_LT(button->liveness(), 1.0);
    button->decorationAnimation()->setCurrentTime(TranslateActionButton::decorationMs);
    EXPECT_EQ(button->liveness(), 1.0);

    // The delay keeps the grade in its loading state while the translation has already arrived, so
    // the result card and the loading panel can be examined during the same entrance.
    server->on("POST", kTpGrammar, Response::json(tpGrade(0, 0)).withDelay(300));
    server->on("POST", kTpPath, Response::json(tpTranslation(QStringLiteral("Мне нужно что-то купить."))));
    // Measured before the click, while the area still holds the empty state; the height animation
    // is later expected to start from this value.
    const int emptyHeight = page->resultArea()->height();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([this] { return !controller->isTranslating(); }));
    testsupport::spinEvents(10);
    ASSERT_TRUE(page->resultCard());
    ASSERT_EQ(page->grammarCard()->shows(), TranslateGrammarCard::Shows::loading);

    struct Entrance {
        const char *name;
        QWidget *widget;
        qreal rise;
        int ms;
    };
    // Pairs each entering widget with its own distance and duration. The pointers are taken after
    // the loading state was confirmed and are valid for that panel; the grade card that replaces
    // it is fetched separately below.
    const Entrance entering[] = {
        { "result card", page->resultCard(), 20, TranslatePage::resultEnterMs },
        { "grade loading", page->grammarCard()->shownPanel(), 12, TranslateGrammarCard::loadingEnterMs },
    };
    for (const Entrance &e : entering) {
        SCOPED_TRACE(e.name);
        auto *effect = qobject_cast<FadeRiseEffect *>(e.widget->graphicsEffect());
        ASSERT_TRUE(effect);
        EXPECT_EQ(effect->opacity(), 0.0);
        EXPECT_EQ(effect->drop(), e.rise);
    }
    AnimatedSizeBox *box = page->resultArea();
    QVariantAnimation *area = box->animation();
    ASSERT_TRUE(area);
    EXPECT_EQ(area->duration(), TranslatePage::resultAreaMs);
    // The height the content wants at the current width, hence the end of the animation. It must
    // differ from the empty height, or there would be no height strictly between the two to check
    // halfway.
    const int finalHeight = box->content()->heightForWidth(box->width());
    ASSERT_NE(finalHeight, emptyHeight);
    EXPECT_EQ(box->height(), emptyHeight) << "it starts from the old height";
    ASSERT_TRUE(button->contentAnimation());
    EXPECT_EQ(button->contentAnimation()->duration(), TranslateActionButton::contentMs);
    EXPECT_LT(button->contentProgress(), 1.0) << "the ready content fades back in";

    // Halfway through each.
    area->setCurrentTime(TranslatePage::resultAreaMs / 2);
    // Both the opacity and the remaining drop must be strictly inside their ranges at half time.
    // For the result card that means a drop between 0 and 20, for the loading panel between 0 and
    // 12.
    for (const Entrance &e : entering) {
        SCOPED_TRACE(e.name);
        QVariantAnimation *entrance = FadeRise::running(e.widget);
        ASSERT_TRUE(entrance);
        EXPECT_EQ(entrance->duration(), e.ms);
        entrance->setCurrentTime(e.ms / 2);
        auto *effect = qobject_cast<FadeRiseEffect *>(e.widget->graphicsEffect());
        ASSERT_TRUE(effect);
        EXPECT_GT(effect->opacity(), 0.0);
        EXPECT_LT(effect->opacity(), 1.0);
        EXPECT_GT(effect->drop(), 0.0);
        EXPECT_LT(effect->drop(), e.rise);
    }
    testsupport::spinEvents(0);
    // The result may be taller or shorter than the empty state, so the bounds are ordered with min
    // and max instead of assuming that the area grows.
    EXPECT_GT(box->height(), std::min(emptyHeight, finalHeight));
    EXPECT_LT(box->height(), std::max(emptyHeight, finalHeight));
    EXPECT_EQ(box->content()->height(), finalHeight) << "the content is clipped, never squeezed";

    // And at their ends.
    for (const Entrance &e : entering)
        FadeRise::running(e.widget)->setCurrentTime(e.ms);
    area->setCurrentTime(TranslatePage::resultAreaMs);
    button->contentAnimation()->setCurrentTime(TranslateActionButton::contentMs);
    testsupport::spinEvents(0);
    // At its end an entrance removes its graphics effect from the widget, and the box drops its
    // animation. An effect left behind would keep the widget on the slower offscreen painting
    // path.
    for (const Entrance &e : entering)
        EXPECT_EQ(e.widget->graphicsEffect(), nullptr) << e.name << " settled";
    EXPECT_EQ(box->animation(), nullptr);
    EXPECT_EQ(box->height(), box->content()->height()) << "the area fits its content again";
    EXPECT_EQ(button->contentProgress(), 1.0);

    // The frozen clock holds back animations but not the HTTP answer, so the delayed grade still
    // arrives. Its card is a new panel with an entrance of its own, starting at the full drop of
    // 20 px.
    ASSERT_TRUE(
        testsupport::waitUntil([this] { return page->grammarCard()->shows() == TranslateGrammarCard::Shows::result; }));
    testsupport::spinEvents(10);
    QWidget *grade = page->grammarCard()->shownPanel();
    auto *effect = qobject_cast<FadeRiseEffect *>(grade->graphicsEffect());
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->drop(), 20.0);
    ASSERT_TRUE(FadeRise::running(grade));
    EXPECT_EQ(FadeRise::running(grade)->duration(), TranslateGrammarCard::resultEnterMs);
    FadeRise::running(grade)->setCurrentTime(TranslateGrammarCard::resultEnterMs);
    EXPECT_EQ(grade->graphicsEffect(), nullptr);
    // A theme switch redraws the card in place: nothing enters again.
    setDark(true);
    testsupport::spinEvents(20);
    // The panel is asked for again because the redraw may have replaced it; whichever one is shown
    // now must carry no entrance effect.
    EXPECT_EQ(page->grammarCard()->shownPanel()->graphicsEffect(), nullptr);
    setDark(false);
}

// The word lookup and the grade belong to the target ru. Polish keeps the copy action alone,
// Chinese has playback as well, and both show a selectable plain label in place of clickable
// words.
TEST_F(TranslatePageTest, OtherTargetsShowPlainTextAndFewerActions)
{
    const std::vector<std::pair<QString, QStringList>> cases{
        { QStringLiteral("pl"), { "复制内容" } },
        { QStringLiteral("zh"), { "播放发音", "复制内容" } },
    };
    for (const auto &[target, expected] : cases) {
        SCOPED_TRACE(target.toStdString());
        nextCase();
        // The source moves to ru before the target becomes zh, so the two sides are not both zh at
        // any moment.
        if (target == QLatin1String("zh"))
            controller->setSourceLanguage(QStringLiteral("ru"));
        controller->setTargetLanguage(target);
        translate(QStringLiteral("Привет"), tpTranslation(QStringLiteral("Cześć / 你好"), target));
        ASSERT_TRUE(page->resultCard());
        EXPECT_FALSE(page->resultCard()->wordText());
        ASSERT_TRUE(page->resultCard()->plainText());
        EXPECT_TRUE(page->resultCard()->plainText()->textInteractionFlags() & Qt::TextSelectableByMouse);
        QStringList actions;
        for (QPushButton *b : page->resultCard()->actions())
            actions << b->text();
        EXPECT_EQ(actions, expected);
        EXPECT_EQ(page->grammarCard()->shows(), TranslateGrammarCard::Shows::nothing);
    }
    // Counted over both cases: neither target may have sent its result to the grammar check.
    EXPECT_EQ(server->requestCount("POST", kTpGrammar), 0);
    screenshot(QStringLiteral("translate"), QStringLiteral("chinese_result_compact_light"));
}

TEST_F(TranslatePageTest, ThePickerGreysTheOtherSidesLanguage)
{
    // Dark comes first because that pass just closes the sheet again. The light pass makes the
    // choice and ends the test, which also leaves the light theme in place.
    for (const bool dark : { true, false }) {
        setDark(dark);
        testsupport::spinEvents(20);
        QTest::mouseClick(page->inputCard()->sourceSelector(), Qt::LeftButton);
        testsupport::spinEvents(20);
        auto *sheet = qobject_cast<TranslateLanguageSheet *>(window->modalLayer()->topContent());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->title(), QStringLiteral("选择源语言"));
        ASSERT_EQ(sheet->rows().size(), 15);
        EXPECT_FALSE(sheet->rows().at(1)->isEnabled()) << "俄语 is the target";
        EXPECT_TRUE(sheet->rows().at(0)->isEnabled());
        screenshot(QStringLiteral("translate"), QStringLiteral("picker_%1").arg(dark ? "dark" : "light"));
        if (dark) {
            window->modalLayer()->dismissAll();
            testsupport::spinEvents(20);
            continue;
        }
        // A click on row 3 selects uk. The sheet has to close by itself afterwards, and the input
        // card has to show the new language's name.
        sheet->rows().at(3)->click();
        testsupport::spinEvents(20);
    }
    EXPECT_EQ(controller->sourceLanguage(), QStringLiteral("uk"));
    EXPECT_FALSE(window->modalLayer()->hasOpen());
    EXPECT_TRUE(tpLabels(page->inputCard()).contains(QStringLiteral("乌克兰语")));
}

TEST_F(TranslatePageTest, ARequestOutlivingThePageChangesNothingAndShowsNoToast)
{
    // The delay leaves time to leave the page while the answer is still on its way.
    server->on("POST", kTpPath, Response::json(tpTranslation(QStringLiteral("Привет"))).withDelay(300));
    page->inputCard()->field()->setPlainText(QStringLiteral("你好"));
    testsupport::spinEvents(10);
    QTest::mouseClick(page->actionButton(), Qt::LeftButton);
    // Waits until the server has the request. Leaving the page earlier could mean that nothing was
    // sent, and the test would pass without a late answer.
    ASSERT_TRUE(testsupport::waitUntil([this] { return server->requestCount("POST", kTpPath) == 1; }));
    // Clears toasts shown so far, so that any found at the end must come from the late answer.
    takeToastsFromWindow(false);
    replaceAll(QStringLiteral("/blank"));
    ASSERT_TRUE(testsupport::waitForHttpIdle()) << "the late answer arrived";
    EXPECT_TRUE(toastMessages().isEmpty()) << toastMessages().join('|').toStdString();
    // A translation that completes normally for ru is followed by a grade request; its absence
    // shows that the chain ended with the page.
    EXPECT_EQ(server->requestCount("POST", kTpGrammar), 0);
}

// The language sheet is frosted, not clear: a sharp pattern on the page under it does not show
// through, while its own texts stay sharp.
TEST_F(TranslatePageTest, TheLanguageSheetBlursThePageUnderIt)
{
    translate(QStringLiteral("你好"), tpTranslation(QStringLiteral("Привет")));
    // Black and white squares of 6 px over the lower part of the page.
    class Checker : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            for (int y = 0; y < height(); y += 6)
                for (int x = 0; x < width(); x += 6)
                    p.fillRect(x, y, 6, 6, ((x + y) / 6) % 2 ? Qt::black : Qt::white);
        }
    };
    // A child of the page, so it is part of what lies behind the sheet, and the page deletes it.
    // Children added to a visible parent start hidden, which is why show() is called below.
    auto *checker = new Checker(page);
    for (const bool dark : { false, true }) {
        setDark(dark);
        for (const int width : { 700, 1400 }) {
            const QString name = QStringLiteral("picker_frosted_%1_%2").arg(width).arg(dark ? "dark" : "light");
            SCOPED_TRACE(name.toStdString());
            window->resize(width, 860);
            testsupport::spinEvents(20);
            // Placed again after each resize, since its width and height are taken from the page.
            // Raising it puts the pattern above the page's own widgets.
            checker->setGeometry(0, 400, page->width(), page->height() - 400);
            checker->show();
            checker->raise();
            testsupport::spinEvents(20);
            QTest::mouseClick(page->inputCard()->sourceSelector(), Qt::LeftButton);
            testsupport::spinEvents(40);
            auto *sheet = qobject_cast<TranslateLanguageSheet *>(window->modalLayer()->topContent());
            ASSERT_TRUE(sheet);
            const QString path = screenshot(QStringLiteral("translate"), name, nullptr, 60);
            const QImage shot(path);
            ASSERT_FALSE(shot.isNull());
            // The picture is measured in device pixels and the widgets in logical ones, so the
            // coordinates are multiplied by this ratio before a pixel is read.
            const qreal ratio = shot.devicePixelRatio();
            const QRect area(sheet->mapTo(window.get(), QPoint()), sheet->size());
            // A block away from the rows' texts, over the checker.
            int lightest = 0;
            int darkest = 255;
            // Starts 20 px below the lower of the two top edges, so that the block lies inside the
            // sheet and over the pattern. It is 36 px wide and high, six squares each way, and
            // begins at 60 % of the sheet's width. Without blur it would hold both black and
            // white, far more than the permitted difference of 2.
            for (int y = std::max(area.top(), checker->mapTo(window.get(), QPoint()).y()) + 20, n = 0; n < 36; ++y, ++n)
                for (int x = area.left() + area.width() * 6 / 10; x < area.left() + area.width() * 6 / 10 + 36; ++x) {
                    const int l = shot.pixelColor(int(x * ratio), int(y * ratio)).lightness();
                    lightest = std::max(lightest, l);
                    darkest = std::min(darkest, l);
                }
            EXPECT_LE(lightest - darkest, 2) << "the squares under the sheet show through it";
            const QColor card = DesignTokens::cardColor(dark);
            // An even area alone could also come from a sheet of the wrong colour, so a pixel near
            // the sheet's lower edge is compared with the card colour. Some tint from the page is
            // allowed, up to a lightness difference of 15.
            const QColor seen = shot.pixelColor(
                int((area.left() + area.width() * 6 / 10) * ratio), int((area.bottom() - 20) * ratio));
            EXPECT_LT(std::abs(seen.lightness() - card.lightness()), 16) << "the sheet keeps its card colour";
            window->modalLayer()->dismissAll();
            testsupport::spinEvents(40);
        }
    }
}
