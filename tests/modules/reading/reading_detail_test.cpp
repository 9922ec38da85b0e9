/*
 * Checks the article detail screen at three levels. The rule tests call static functions for
 * splitting, pairing, layout and word runs without an app around them. The controller tests pass
 * in a fake speech service, a recording preloader and a leave callback, then drive the controller
 * from onInit to onClose and look at what was recorded. The navigation tests push real pages
 * through the route binding, to show that stacked pages keep their own state and that a late
 * answer does not pop a page.
 */
#include "reading_fixture.h"

#include "config/routes.h"
#include "framework/container.h"
#include "global/services/tts/hybrid_tts_service.h"
#include "global/services/tts/sherpa_onnx_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "global/services/tts/tts_cache_manager.h"
#include "global/services/tts/tts_engine_factory.h"
#include "global/services/tts/tts_settings_manager.h"
#include "modules/reading/detail/reading_detail_binding.h"
#include "modules/reading/detail/reading_detail_controller.h"
#include "modules/reading/detail/reading_detail_page.h"
#include "modules/reading/detail/widgets/article_paragraph_widget.h"
#include "support/doubles/fake_audio_backend.h"
#include "support/doubles/fake_speech.h"
#include "support/fake_server.h"
#include "support/http_answers.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

namespace {

using testsupport::Response;
using testsupport::spinEvents;
using testsupport::waitUntil;

// Builds an article as a caller would pass it to the screen. Summary and word count are derived
// from the content by the Article helpers, so they agree with it, and without a translation
// argument the article has none.
Article detailArticle(const QString &id, const QString &content, std::optional<QString> translation = std::nullopt)
{
    Article a;
    a.id = id;
    a.title = QStringLiteral("Статья ") + id;
    a.content = content;
    a.summary = Article::summaryOf(content);
    a.contentTranslation = std::move(translation);
    a.category = ArticleCategory::culture;
    a.difficulty = ArticleDifficulty::beginner;
    a.wordCount = Article::wordCountOf(content);
    a.publishDate = QDateTime::fromMSecsSinceEpoch(1'699'000'000'000);
    return a;
}

class ReadingDetailTest : public ReadingFixture {
protected:
    // Collects what the controller does through its callbacks. The callbacks hold a reference to
    // it, so a test must declare it before the controller and keep it alive for as long as the
    // controller.
    struct Recorded {
        QList<QStringList> preloads;
        int leaves = 0;
    };
    // An article in the argument is opened directly. With an empty argument the id is used to load
    // the article from the server.
    std::unique_ptr<ReadingDetailController> makeController(QString id, QVariant argument, Recorded &rec)
    {
        // Records the call and finishes without waiting for anything, so preloading never delays
        // the load under test.
        auto preloader = [&rec](QStringList paragraphs, QString) -> QCoro::Task<> {
            rec.preloads << paragraphs;
            co_return;
        };
        return std::make_unique<ReadingDetailController>(
            id, argument, &service, speech, preloader, [&rec] { ++rec.leaves; });
    }
    ArticleService service;
    // Shared with the controller, so a test can set the speaking time beforehand and read what was
    // spoken afterwards.
    std::shared_ptr<FakeSpeech> speech = std::make_shared<FakeSpeech>();
};

TEST(ReadingDetailRulesTest, ParagraphSplitting)
{
    // The text is cut at each pair of newlines and blank pieces are dropped, but the pieces kept
    // are not trimmed. Four newlines give an empty middle piece, which goes. Three leave one
    // newline over, which stays at the start of the second paragraph.
    const std::vector<std::pair<QString, QStringList>> cases{
        { QStringLiteral("Один\n\n\n\nДва"), { QStringLiteral("Один"), QStringLiteral("Два") } },
        { QStringLiteral("Один\n\n\nДва"), { QStringLiteral("Один"), QStringLiteral("\nДва") } },
        { QStringLiteral("Один абзац"), { QStringLiteral("Один абзац") } },
        { QString(), {} },
        { QStringLiteral("  \n\n \t \n\nТри "), { QStringLiteral("Три ") } },
    };
    for (const auto &[content, expected] : cases)
        EXPECT_EQ(ReadingDetailController::splitParagraphs(content), expected) << content.toStdString();
}

TEST(ReadingDetailRulesTest, TranslationPairingKeepsBlankPieces)
{
    // Cut at newline pairs this gives " 一 ", an empty piece and "三". Unlike splitParagraphs, the
    // pairing counts the empty piece, so "三" is at index 2 and not 1. The piece found is trimmed,
    // and an index outside 0 to 2 gives an empty string.
    const QString translation = QStringLiteral(" 一 \n\n\n\n三");
    EXPECT_EQ(ReadingDetailPage::_getChineseParagraph(QStringLiteral("ignored"), translation, 0), QStringLiteral("一"));
    EXPECT_EQ(ReadingDetailPage::_getChineseParagraph(QString(), translation, 1), QString());
    EXPECT_EQ(ReadingDetailPage::_getChineseParagraph(QString(), translation, 2), QStringLiteral("三"));
    EXPECT_EQ(ReadingDetailPage::_getChineseParagraph(QString(), translation, 3), QString());
    EXPECT_EQ(ReadingDetailPage::_getChineseParagraph(QString(), translation, -1), QString());
}

TEST(ReadingDetailRulesTest, LargeSpaceAndTitleCut)
{
    struct Case {
        QSize space;
        bool desktop;
        bool large;
    };
    // Off the desktop the space must be wider than 700 and also wider than it is high: 701x700
    // passes, 700x500 fails on width, and 900x900 and 760x780 fail on shape. On the desktop the
    // height does not count against it, so 1200x1400 is large.
    for (const Case &c :
        { Case{ { 701, 700 }, false, true }, Case{ { 700, 500 }, false, false }, Case{ { 900, 900 }, false, false },
            Case{ { 1200, 1400 }, true, true }, Case{ { 760, 700 }, false, true }, Case{ { 760, 780 }, false, false } })
        EXPECT_EQ(ReadingDetailPage::isLargeSpace(c.space, c.desktop), c.large)
            << c.space.width() << "x" << c.space.height();
    const QString twenty = QString(20, QLatin1Char('x'));
    EXPECT_EQ(ReadingDetailPage::appBarTitle(twenty), twenty);
    EXPECT_EQ(ReadingDetailPage::appBarTitle(twenty + QStringLiteral("y")), twenty + QStringLiteral("..."));
    // The emoji takes two UTF-16 units, the 20th and 21st here. A plain cut after 20 units would
    // leave half of it, so the title is cut after 19.
    EXPECT_EQ(ReadingDetailPage::appBarTitle(QString(19, QLatin1Char('x')) + QStringLiteral("😀z")),
        QString(19, QLatin1Char('x')) + QStringLiteral("..."));
}

TEST(ReadingDetailRulesTest, WordRuleOfTheParagraphs)
{
    auto words = [](const QString &text) {
        QStringList out;
        for (const ParagraphRun &run : ArticleParagraphWidget::splitRuns(text))
            if (run.isWord)
                out << run.text;
        return out;
    };
    // A hyphen ends a word, so each half can be looked up alone.
    EXPECT_EQ(words(QStringLiteral("что-то")), (QStringList{ QStringLiteral("что"), QStringLiteral("то") }));
    // The combining stress mark is not part of the word, which leaves the plain spelling for the
    // lookup.
    EXPECT_EQ(words(QStringLiteral("молоко\u0301!")), QStringList{ QStringLiteral("молоко") });
    // Cyrillic and Latin letters, digits and the underscore form words, whereas Chinese characters
    // count as text between words.
    EXPECT_EQ(words(QStringLiteral("В 1945 году OK, 中文 my_var")),
        (QStringList{ QStringLiteral("В"), QStringLiteral("1945"), QStringLiteral("году"), QStringLiteral("OK"),
            QStringLiteral("my_var") }));
    EXPECT_TRUE(words(QStringLiteral("— …")).isEmpty());
    // Text that is no word is kept as a run of its own, so the line break at the start is not lost
    // when the paragraph is put together.
    const QList<ParagraphRun> leading = ArticleParagraphWidget::splitRuns(QStringLiteral("\nМы"));
    ASSERT_EQ(leading.size(), 2);
    EXPECT_EQ(leading[0], (ParagraphRun{ QStringLiteral("\n"), false }));
}

TEST(ReadingDetailRulesTest, PreloadTextsNeedMoreThanTwentyUnits)
{
    // The limit is exclusive: 20 units are too short, 21 are enough, and the blank last piece is
    // left out as well.
    const QString twenty = QString(20, QLatin1Char('a'));
    const QString twentyOne = QString(21, QLatin1Char('b'));
    EXPECT_EQ(
        ReadingDetailController::preloadTexts(twenty + QStringLiteral("\n\n") + twentyOne + QStringLiteral("\n\n  ")),
        QStringList{ twentyOne });
}

TEST_F(ReadingDetailTest, OpenedByArgumentNeitherPreloadsNorLoadsRelated)
{
    Recorded rec;
    auto c = makeController(
        QString(), QVariant::fromValue(detailArticle(QStringLiteral("a"), QStringLiteral("Раз\n\nДва"))), rec);
    c->onInit();
    // Gives deferred work a chance to run, since the zero counts below would mean little if they
    // were read straight after onInit.
    spinEvents(10);
    ASSERT_TRUE(c->article().has_value());
    EXPECT_EQ(c->paragraphs.size(), 2);
    EXPECT_TRUE(rec.preloads.isEmpty());
    EXPECT_TRUE(c->relatedArticles.isEmpty());
    EXPECT_EQ(server->requestCount(), 0);
    c->onClose();
}

TEST_F(ReadingDetailTest, OpeningAnArticleProbesTheSpeechServer)
{
    testsupport::FakeServer edge;
    edge.on("GET", QStringLiteral("/api/test"), Response::json(R"({"success":true})"));
    // The address is set before the speech services are built, so they find the local server
    // whenever they read it.
    setVariable("ZORVIK_TTS_BASE_URL", edge.baseUrl().toUtf8());
    auto &container = fw::Container::instance();
    auto *factory = &container.put<TtsEngineFactory>(std::make_unique<TtsEngineFactory>());
    container.put<TtsCacheManager>(std::make_unique<TtsCacheManager>());
    container.put<TtsAudioPlayer>(std::make_unique<TtsAudioPlayer>(std::make_unique<fw::FakeAudioBackend>()));
    container.put<TtsSettingsManager>(std::make_unique<TtsSettingsManager>(factory));
    container.put<SherpaOnnxTtsService>(std::make_unique<SherpaOnnxTtsService>());
    container.put<HybridTtsService>(std::make_unique<HybridTtsService>());
    // Removes the services in the reverse order of their registration. The settings manager was
    // given a pointer to the factory, so the factory has to go last.
    atTearDown([] {
        auto &c = fw::Container::instance();
        c.remove<HybridTtsService>({}, true);
        c.remove<SherpaOnnxTtsService>({}, true);
        c.remove<TtsSettingsManager>({}, true);
        c.remove<TtsAudioPlayer>({}, true);
        c.remove<TtsCacheManager>({}, true);
        c.remove<TtsEngineFactory>({}, true);
    });
    // Lets requests caused by building the services arrive first. They are then part of the count
    // taken next, and the check below sees only the probe made by opening the article.
    spinEvents(50);
    const int before = edge.requestCount("GET", QStringLiteral("/api/test"));
    Recorded rec;
    auto c = makeController(
        QString(), QVariant::fromValue(detailArticle(QStringLiteral("a1"), QStringLiteral("Мы читаем."))), rec);
    c->onInit();
    EXPECT_TRUE(waitUntil([&] { return edge.requestCount("GET", QStringLiteral("/api/test")) == before + 1; }))
        << "the speech server is probed once as the article opens";
    EXPECT_TRUE(c->article().has_value()) << "the probe holds nothing up";
    c->onClose();
}

TEST_F(ReadingDetailTest, OpenedByIdPreloadsThenLoadsRelated)
{
    // The article number is sent as a JSON number and must come out as the string id "7". The
    // first paragraph has 24 characters and the second 8, so only the first passes the preload
    // limit of more than 20.
    server->on("POST", QStringLiteral("/api/articles/articleId"),
        Response::json(QByteArray(R"({"code":2000,"data":{"articleId":7,"title":"Дом","category":"story",)"
                                  R"("content":"Это первый абзац статьи.\n\nКоротко."}})")));
    servePage(2, 2, QStringLiteral("rel"));
    Recorded rec;
    auto c = makeController(QStringLiteral("7"), QVariant(), rec);
    c->onInit();
    // Loading is already on when onInit returns, so the wait that follows cannot succeed before
    // the load has begun.
    EXPECT_TRUE(c->isLoading());
    ASSERT_TRUE(waitUntil([&] { return !c->isLoading(); }));
    ASSERT_TRUE(c->article().has_value());
    EXPECT_EQ(c->article()->id, QStringLiteral("7"));
    ASSERT_EQ(rec.preloads.size(), 1);
    EXPECT_EQ(rec.preloads[0], QStringList{ QStringLiteral("Это первый абзац статьи.") });
    EXPECT_EQ(c->relatedArticles.size(), 3);
    // Related articles are requested from the category of the loaded article, eight to a request.
    EXPECT_EQ(pageRequests().last()["category"], "story");
    EXPECT_EQ(pageRequests().last()["size"], 8);
    EXPECT_FALSE(c->isLoadingRelated());
    EXPECT_EQ(rec.leaves, 0);
    c->onClose();
}

TEST_F(ReadingDetailTest, MissingOrFailedArticleToastsAndLeaves)
{
    captureToastsWithoutWindow();
    // Three ways to fail with the same outcome: an error code in a normal reply, an HTTP 404 and a
    // body that is not JSON.
    const std::vector<std::pair<Response, QString>> cases{
        { Response::json(R"({"code":6400,"message":"不存在"})"), QStringLiteral("文章不存在或加载失败") },
        { Response::json(404, R"({"code":404})"), QStringLiteral("文章不存在或加载失败") },
        { Response::text("<html>oops</html>"), QStringLiteral("文章不存在或加载失败") },
    };
    for (const auto &[answer, toast] : cases) {
        server->on("POST", QStringLiteral("/api/articles/articleId"), answer);
        // A new record for each case makes the expected single leave belong to this opening alone.
        Recorded rec;
        auto c = makeController(QStringLiteral("9"), QVariant(), rec);
        c->onInit();
        ASSERT_TRUE(waitUntil([&] { return !c->isLoading(); }));
        EXPECT_EQ(rec.leaves, 1);
        EXPECT_FALSE(c->article().has_value());
        c->onClose();
    }
    // The same toast within 5 s is shown once.
    EXPECT_EQ(toastsWithoutWindowSaying(QStringLiteral("文章不存在或加载失败")), 1);
}

TEST_F(ReadingDetailTest, ClosedDuringTheLoadWritesAndLeavesNothing)
{
    // Created before the request goes out, so that it can tell when an answer has come back to the
    // client.
    testsupport::HttpAnswers answers;
    server->on("POST", QStringLiteral("/api/articles/articleId"), Response::json(R"({"code":6400})").withDelay(150));
    Recorded rec;
    auto c = makeController(QStringLiteral("9"), QVariant(), rec);
    c->onInit();
    c->onClose();
    ASSERT_TRUE(waitUntil([&] { return server->requestCount() == 1; }));
    // The request count shows only that the server was asked. The answer itself must be in before
    // it can be said that it caused no leave.
    ASSERT_TRUE(answers.waitFor(QStringLiteral("/api/articles/articleId"), 1));
    EXPECT_EQ(rec.leaves, 0) << "leaving again would pop the page below";
    // The second round uses a successful answer, which would set the article and start preloading
    // if the controller were still open. The answer count goes on from the first round, hence the
    // wait for 2.
    server->on("POST", QStringLiteral("/api/articles/articleId"),
        Response::json(R"({"code":2000,"data":{"articleId":"9","content":"x"}})").withDelay(150));
    auto d = makeController(QStringLiteral("9"), QVariant(), rec);
    d->onInit();
    d->onClose();
    ASSERT_TRUE(answers.waitFor(QStringLiteral("/api/articles/articleId"), 2));
    EXPECT_FALSE(d->article().has_value());
    EXPECT_TRUE(rec.preloads.isEmpty());
}

TEST_F(ReadingDetailTest, TranslationFlagsAndAppearance)
{
    Recorded rec;
    auto c = makeController(
        QString(), QVariant::fromValue(detailArticle(QStringLiteral("a"), QStringLiteral("1\n\n2\n\n3"))), rec);
    c->onInit();
    // An index beyond the three paragraphs is answered with false.
    EXPECT_FALSE(c->isParagraphTranslationVisible(5));
    c->toggleParagraphTranslation(1);
    EXPECT_TRUE(c->isParagraphTranslationVisible(1));
    c->toggleChineseTranslation();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(c->isParagraphTranslationVisible(i));
    // Paragraph 1 was switched on by itself before the general switch. Turning the general switch
    // off must hide it too, so the loop covers all three.
    c->toggleChineseTranslation();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(c->isParagraphTranslationVisible(i)) << "the switch discards single choices";
    // The key depends on the index: asking twice gives the same key, and another paragraph gets a
    // different one.
    EXPECT_EQ(c->getParagraphKey(2), c->getParagraphKey(2));
    EXPECT_NE(c->getParagraphKey(1), c->getParagraphKey(2));

    EXPECT_EQ(c->fontSettings().fontSize, 14);
    c->updateFontSize(22);
    c->updateFontColor(QColor(0xFF37474F));
    // The dark theme replaces both colours, including the font colour just chosen, while the
    // chosen size of 22 is carried over.
    const FontSettings dark = ReadingDetailController::themed(c->fontSettings(), true);
    EXPECT_EQ(dark.backgroundColor.rgba(), 0xFF1C1C1E);
    EXPECT_EQ(dark.fontColor.rgba(), 0xFFFFFFFF);
    EXPECT_EQ(dark.fontSize, 22) << "a theme change keeps size and family";
    c->onClose();
}

TEST_F(ReadingDetailTest, ParagraphReadSpeaksOnceAndStopsWhenTappedAgain)
{
    Recorded rec;
    // Makes the text take 1000 ms to speak, so the first read is still under way when the second
    // tap comes.
    speech->itemMs = 1000;
    auto c
        = makeController(QString(), QVariant::fromValue(detailArticle(QStringLiteral("a"), QStringLiteral("Мы"))), rec);
    c->onInit();
    auto reading = c->readParagraph(QStringLiteral("Мы"));
    EXPECT_TRUE(c->isPlaying());
    EXPECT_EQ(c->playbackStatus(), QStringLiteral("正在朗读段落..."));
    // The same text while it is playing means stop. It must not be spoken again, which is why only
    // one item is found at the end.
    runTask(c->readParagraph(QStringLiteral("Мы")));
    EXPECT_FALSE(c->isPlaying());
    // Moves the clock past the speaking time, so that the first read has nothing left to wait for
    // when its task is run out.
    clock->clock.advance(1100);
    runTask(std::move(reading));
    ASSERT_EQ(speech->spoken.size(), 1);
    EXPECT_EQ(speech->spoken[0].language, QStringLiteral("ru"));
    c->onClose();
}

TEST_F(ReadingDetailTest, RelatedPageAndThePageBelowKeepTheirOwnArticles)
{
    showWindow({ ReadingDetailBinding::route(), stubRoute(QStringLiteral("/home")) });
    push(QStringLiteral("/home"));
    push(Routes::readingDetail, QVariant::fromValue(detailArticle(QStringLiteral("A"), QStringLiteral("Первая"))));
    spinEvents(20);
    auto *below = currentPage<ReadingDetailPage>();
    ASSERT_NE(below, nullptr);
    // The same route is pushed again on top of itself. Both pages must exist side by side, each
    // with its own controller, or the lower one would take over article B.
    push(Routes::readingDetail, QVariant::fromValue(detailArticle(QStringLiteral("B"), QStringLiteral("Вторая"))));
    spinEvents(20);
    auto *top = currentPage<ReadingDetailPage>();
    ASSERT_NE(top, nullptr);
    ASSERT_NE(top, below);
    ASSERT_NE(top->controller(), below->controller());
    EXPECT_EQ(top->controller()->article()->id, QStringLiteral("B"));
    EXPECT_EQ(below->controller()->article()->id, QStringLiteral("A"));
    nav().back();
    spinEvents(20);
    // Going back must uncover the very same page object and not build a new one.
    ASSERT_EQ(currentPage<ReadingDetailPage>(), below);
    EXPECT_EQ(below->controller()->article()->id, QStringLiteral("A"));
}

TEST_F(ReadingDetailTest, LeavingDuringALoadByIdPopsNothingMore)
{
    testsupport::HttpAnswers answers;
    // The answer is a failure, which makes an open page leave. Coming after the user has gone
    // back, it would pop /home if the closed controller still acted on it.
    server->on("POST", QStringLiteral("/api/articles/articleId"), Response::json(R"({"code":6400})").withDelay(200));
    showWindow({ ReadingDetailBinding::route(), stubRoute(QStringLiteral("/home")) });
    push(QStringLiteral("/home"));
    push(Routes::readingDetail + QStringLiteral("?id=9"));
    ASSERT_TRUE(waitUntil([&] { return server->requestCount() == 1; }));
    ASSERT_NE(currentPage<ReadingDetailPage>(), nullptr);
    EXPECT_EQ(currentPage<ReadingDetailPage>()->layout(), ReadingDetailPage::Layout::loading);
    nav().back();
    // The route is checked only after the late answer is in, since before that nothing could have
    // popped the page.
    ASSERT_TRUE(answers.waitFor(QStringLiteral("/api/articles/articleId"), 1)) << "the late answer arrived";
    EXPECT_EQ(nav().currentRoute(), QStringLiteral("/home"));
}

TEST_F(ReadingDetailTest, TappingAWordOpensTheLookupForItsExactText)
{
    Recorded rec;
    auto c = makeController(
        QString(), QVariant::fromValue(detailArticle(QStringLiteral("a"), QStringLiteral("«Мы», что-то"))), rec);
    c->onInit();
    ArticleParagraphWidget card(
        c->paragraphs()[0], 0, *c->article(), false, c.get(), &ReadingDetailPage::_getChineseParagraph);
    // The index counts words and skips the text between them: 0 is "Мы" although a quotation mark
    // comes first, and 2 is "то", the second half of the hyphenated word.
    card.tapWord(0);
    EXPECT_EQ(WordQueryBottomSheetManager::instance().lastWord(), QStringLiteral("Мы"));
    card.tapWord(2);
    EXPECT_EQ(WordQueryBottomSheetManager::instance().lastWord(), QStringLiteral("то"));
    EXPECT_EQ(card.buttonLabels(),
        (QStringList{
            QStringLiteral("朗读"), QStringLiteral("跟读"), QStringLiteral("精听"), QStringLiteral("翻译") }));
    EXPECT_FALSE(card.translationShown()) << "no translation box without a translation";
    // The button follows the paragraph's switch and changes its label, but the box stays hidden
    // because this article has no translation to show.
    c->toggleParagraphTranslation(0);
    spinEvents(10);
    EXPECT_EQ(card.buttonLabels().last(), QStringLiteral("隐藏"));
    EXPECT_FALSE(card.translationShown());
    c->onClose();
}

} // namespace
