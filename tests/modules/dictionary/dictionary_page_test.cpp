/*
 * Exercises the dictionary page, its history and help pages and the entry view in a window fed by
 * loopback servers. A page test usually sets the tab flags, calls open() to push the route and
 * search() to run a lookup, then reads what the page shows through its accessors. Widgets follow
 * the controller's state on later event loop turns, so a state change is followed by spinning
 * events or waiting before anything is checked. Small rules such as ages, word spans and bullets
 * are tested on static functions without a window.
 */
#include "modules/dictionary/dictionary_fixture.h"

#include "support/frozen_animation_clock.h"

#include "config/routes.h"
#include "design/icons.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "framework/platform/web_view_factory.h"
#include "global/services/study_settings_controller.h"
#include "modules/dictionary/dictionary_binding.h"
#include "modules/dictionary/dictionary_help_page.h"
#include "modules/dictionary/dictionary_history_page.h"
#include "modules/dictionary/dictionary_page.h"
#include "modules/dictionary/widgets/case_relation_widget.h"
#include "modules/dictionary/widgets/dictionary_palette.h"
#include "modules/dictionary/widgets/dictionary_result_widget.h"
#include "modules/dictionary/widgets/search_bar_widget.h"
#include "modules/dictionary/widgets/search_results_list_widget.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/dialogs/dialog_card.h"
#include "widgets/elided_text.h"
#include "widgets/glyph_icon.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>

#include <functional>

namespace {

using testsupport::dictAnswer;
using testsupport::dictItem;
using testsupport::Response;
using Spans = QList<DictionaryResultWidgetUtils::Span>;
using Kind = DictionaryResultWidgetUtils::Span::Kind;

// One verb with grammar, an example and an explanation, so that its entry shows several cards. As
// a Russian word it also leads to the case-relation and morphology lookups that the screenshot
// test waits for.
Json pageVerb()
{
    Json content = Json::object();
    content["grammar"] = Json({ { "part_of_speech", "动词" } });
    content["usage"]
        = Json({ { "examples", Json::array({ Json({ { "reroror", "Я вижу дом" }, { "chinese", "我看见房子" } }) }) } });
    content["ai_explanation"]
        = Json({ { "detailed_meaning", "用眼睛感知；看到。" }, { "learning_tips", "与四格连用" } });
    return dictItem("видеть", "看见", { { "id", 5 }, { "pronunciation", "vʲidʲetʲ" }, { "contentJson", content } });
}

class DictionaryPageTest : public testsupport::DictionaryTest {
protected:
    void SetUp() override
    {
        // open() shows a window of its own with routes, so the bare window has to be switched off
        // before the base SetUp() reads the flag.
        withBareWindow = false;
        DictionaryTest::SetUp();
    }
    void open(QSize size = QSize(1280, 720))
    {
        // A table with the dictionary route alone is enough here. The binding is listed as the
        // route's dependency, and the short spin lets the pushed page come up before a test asks
        // for page().
        QList<fw::RoutePage> routes;
        routes.append({ Routes::dictionary, [](const fw::RouteContext &) -> QWidget * { return new DictionaryPage; },
            { &DictionaryBinding::dependencies }, {}, fw::Transition::Default });
        showWindow(routes, size);
        push(Routes::dictionary);
        testsupport::spinEvents(20);
    }
    DictionaryPage *page() { return currentPage<DictionaryPage>(); }
    void search(const QString &text)
    {
        // The query goes straight to the controller, not through the text field. The task is run
        // to its end, the searching flag has to fall, and the last spin gives the widgets turns to
        // redraw from the new state.
        controller().updateSearchQuery(text);
        runTask(controller().searchDictionary());
        testsupport::waitUntil([this] { return !controller().isSearching(); });
        testsupport::spinEvents(30);
    }
    StudySettingsController &settings()
    {
        auto &c = fw::Container::instance();
        // Registered on first use, so a test can set the tab flags before open() builds the page.
        if (!c.isRegistered<StudySettingsController>())
            c.put<StudySettingsController>(std::make_unique<StudySettingsController>());
        return c.find<StudySettingsController>();
    }
};

TEST_F(DictionaryPageTest, HitCountsDriveTheDropDownAndTheContentArea)
{
    // With both web tabs off the page has no tab bar, so view() reports the state of the entry
    // area itself.
    settings().isQianyiXTabEnabled.set(false);
    settings().isBkrsTabEnabled.set(false);
    open();
    EXPECT_EQ(page()->view(), DictionaryPage::View::initial);
    // Six hits bring up no entry: the list shows five rows and the area below stays empty while it
    // is open. Once the list is hidden, the same state reads as noResult.
    Json six = Json::array();
    for (const char *w : { "книга", "книги", "книгу", "книгой", "книге", "книжка" })
        six.push_back(dictItem(w, "书"));
    answerSearch(six);
    search(QStringLiteral(u"книга"));
    EXPECT_EQ(page()->searchBar()->suggestionCount(), 5);
    EXPECT_EQ(page()->view(), DictionaryPage::View::empty);
    controller().hideSuggestions();
    testsupport::spinEvents(20);
    EXPECT_EQ(page()->searchBar()->suggestionCount(), 0);
    EXPECT_EQ(page()->view(), DictionaryPage::View::noResult);

    // Three hits are few enough for an entry to be opened along with the list. Here it is книга,
    // which is both the first hit and the exact query.
    answerSearch(Json::array({ dictItem("книга", "书"), dictItem("книги", "书们"), dictItem("книгу", "书（四格）") }));
    search(QStringLiteral(u"книга"));
    EXPECT_EQ(page()->searchBar()->suggestionCount(), 3);
    controller().hideSuggestions();
    testsupport::spinEvents(20);
    EXPECT_EQ(page()->view(), DictionaryPage::View::entry);
    ASSERT_TRUE(page()->resultWidget());
    EXPECT_EQ(page()->resultWidget()->inputs().entry->query, QStringLiteral(u"книга"));
}

// With the server gone a search says so in the app's network text; a real miss still says "未找到相关结果".
TEST_F(DictionaryPageTest, AFailedSearchIsShownAsANetworkFailureNotAsNoResult)
{
    settings().isQianyiXTabEnabled.set(false);
    settings().isBkrsTabEnabled.set(false);
    for (bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        setDark(dark);
        // Each pass starts with a new controller and an empty cache. Otherwise the dark pass could
        // be served from what the light pass left behind and would never meet the dropped
        // connection.
        fw::Container::instance().remove<DictionaryController>({}, true);
        DictionaryService::instance().clearCache();
        open(QSize(700, 720));
        // A missing or hidden title gives an empty string, so a title left over in a hidden view
        // cannot satisfy the comparisons below.
        const auto titleText = [this] {
            auto *title = window->findChild<QLabel *>(QStringLiteral("noResultTitle"));
            return title && title->isVisible() ? title->text() : QString();
        };
        // Looks through the visible labels of the whole window for an exact text, so a false
        // result means that no visible label anywhere shows it.
        const auto shows = [this](const QString &text) {
            for (QLabel *l : window->findChildren<QLabel *>())
                if (l->isVisible() && l->text() == text)
                    return true;
            return false;
        };
        // The connection is closed without a reply, which is a transport failure and not an answer
        // with an empty list.
        server->on("POST", DictionaryService::searchPath, Response::closeWithoutAnswer());
        search(QStringLiteral(u"книга"));
        EXPECT_EQ(page()->view(), DictionaryPage::View::noResult);
        EXPECT_EQ(titleText(), QStringLiteral(u"网络连接异常，请稍后重试"));
        EXPECT_FALSE(shows(QStringLiteral(u"未找到相关结果")));
        EXPECT_FALSE(shows(QStringLiteral(u"请尝试其他词汇或检查拼写")));
        screenshot(QStringLiteral("dictionary"), QStringLiteral("offline_search_") + (dark ? "dark" : "light"));

        // The same word is searched again right after the failure. The title can only change if
        // that failure was not kept as the word's result and the second search reaches the server.
        answerSearch(Json::array());
        search(QStringLiteral(u"книга"));
        EXPECT_EQ(titleText(), QStringLiteral(u"未找到相关结果")) << "an answer without hits is a real miss";
        EXPECT_TRUE(shows(QStringLiteral(u"请尝试其他词汇或检查拼写")));
    }
}

TEST_F(DictionaryPageTest, TabsFollowTheStudySettings)
{
    // Two flags and the tab labels they should lead to. Empty labels mean that no tab bar is
    // shown, because the built-in dictionary alone needs none.
    struct Case {
        bool qianyix;
        bool bkrs;
        QStringList labels;
    };
    const Case cases[] = {
        { false, false, {} },
        { false, true, { QStringLiteral(u"Zorvik词典"), QStringLiteral(u"BKRS词典") } },
        { true, true, { QStringLiteral(u"Zorvik词典"), QStringLiteral(u"千亿词霸"), QStringLiteral(u"BKRS词典") } },
    };
    answerSearch(Json::array({ dictItem("книга", "书") }));
    open();
    for (const Case &c : cases) {
        settings().isQianyiXTabEnabled.set(c.qianyix);
        settings().isBkrsTabEnabled.set(c.bkrs);
        // The selection goes back to the entry tab before each search, so the view checked below
        // does not depend on a tab chosen earlier.
        controller().switchTab(0);
        search(QStringLiteral(u"книга"));
        EXPECT_EQ(page()->tabLabels(), c.labels);
        EXPECT_EQ(page()->view(), c.labels.isEmpty() ? DictionaryPage::View::entry : DictionaryPage::View::tabs);
    }
    // Index 2 is the BKRS tab only because the last case left both web tabs on; with QianyiX off
    // it would be index 1. Reordering the cases would therefore break the steps from here on.
    controller().switchTab(2);
    testsupport::spinEvents(20);
    ASSERT_TRUE(page()->webView());
    QianyiXWebViewWidget *web = page()->webView();
    EXPECT_TRUE(web->url().contains(QStringLiteral("bkrs.example")));
    EXPECT_TRUE(web->_isBkrsUrl());
    controller().switchTab(1);
    testsupport::spinEvents(20);
    // The one web view serves both tabs.
    EXPECT_EQ(page()->webView(), web);
    EXPECT_TRUE(web->url().contains(QStringLiteral("search.qianyix.example")));
    // In this test the web widget shows its fallback panel. The test at the end of the file
    // switches the engine on and expects no panel.
    EXPECT_NE(web->fallbackPanel(), nullptr);
}

TEST_F(DictionaryPageTest, SuggestionTitlesAndSubtitlesKeepToOneLine)
{
    // 7 characters times 30 make a translation of 210 characters, and 21 letters times 6 make a
    // word of 126 letters. Both are far wider than a row in a 700 pixel window, so they have to be
    // cut.
    const std::string longTranslation = QStringLiteral(u"非常长的释义，").repeated(30).toStdString();
    const std::string longWord = QStringLiteral(u"достопримечательность").repeated(6).toStdString();
    answerSearch(Json::array({ dictItem("книга", longTranslation.c_str()), dictItem(longWord.c_str(), "名胜") }));
    open(QSize(700, 900));
    search(QStringLiteral(u"кни"));
    const QList<ElidedText *> titles = page()->findChildren<ElidedText *>(QStringLiteral("suggestionTitle"));
    const QList<ElidedText *> subtitles = page()->findChildren<ElidedText *>(QStringLiteral("suggestionSubtitle"));
    ASSERT_EQ(titles.size(), 2);
    ASSERT_EQ(subtitles.size(), 2);
    for (ElidedText *text : titles + subtitles) {
        SCOPED_TRACE(text->text().left(20).toStdString());
        // A label that has not been laid out has no width, and asking how many lines fit into
        // nothing would prove nothing.
        ASSERT_GT(text->width(), 0);
        EXPECT_EQ(text->linesAt(text->width()).size(), 1);
        // The limit lies between one line and two: with a font height of 20 it is 30, so a single
        // line with some padding passes while two lines, at 40, fail.
        EXPECT_LT(text->height(), QFontMetrics(text->textFont()).height() * 3 / 2) << "one line high";
    }
    // The rows keep the order of the answer: index 0 is the short word with the long translation,
    // index 1 the long word with the short translation. The short title must stay whole, which
    // shows that cutting depends on the length.
    EXPECT_TRUE(subtitles[0]->isElided()) << "the long translation is cut";
    EXPECT_TRUE(titles[1]->isElided()) << "the long word is cut";
    EXPECT_FALSE(titles[0]->isElided());
    screenshot(QStringLiteral("dictionary"), QStringLiteral("suggestions_one_line_700"));
}

TEST_F(DictionaryPageTest, SuggestionsLeadWithA32PxCircleAndASpellSuggestionWearsASmallTag)
{
    open(QSize(700, 900));
    SearchResultItem word;
    word.queryWord = QStringLiteral(u"книга");
    word.translation = QStringLiteral(u"书");
    SearchResultItem spelling;
    spelling.queryWord = QStringLiteral(u"книги");
    spelling.translation = QStringLiteral(u"拼写建议");
    spelling.isSpellSuggestion = true;
    // The list is fed straight into the controller's state. No search runs, and isSpellSuggestion
    // can be chosen for each item.
    controller().searchResults.set({ word, spelling });
    controller().showingSearchResults.set(true);
    testsupport::spinEvents(10);
    const QList<QWidget *> leads = page()->findChildren<QWidget *>(QStringLiteral("suggestionLead"));
    ASSERT_EQ(leads.size(), 2);
    for (QWidget *lead : leads) {
        EXPECT_EQ(lead->size(), QSize(32, 32));
        QImage image(lead->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground keeps Qt from filling in the widget's
        // background, so pixels that the circle does not cover keep the alpha of 0 set by fill().
        lead->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // For a circle of radius 16 around (16, 16), the middle of pixel (1, 1) is about 20.5 away
        // and lies outside, while the middle of pixel (16, 2) is about 13.5 away and lies inside.
        EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0) << "a circle leaves its corners empty";
        EXPECT_GT(image.pixelColor(16, 2).alpha(), 0) << "and fills its edge";
    }
    const QList<QWidget *> tags = page()->findChildren<QWidget *>(QStringLiteral("spellSuggestionTag"));
    ASSERT_EQ(tags.size(), 1);
    QLabel *text = tags[0]->findChild<QLabel *>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral(u"拼写建议"));
    // The padding is measured as the gap between the tag's edges and its label: 6 pixels at the
    // sides, 2 above and below.
    const QRect inner = text->geometry();
    EXPECT_EQ(inner.left(), 6);
    EXPECT_EQ(inner.top(), 2);
    // QRect::right() is the last column inside the rectangle, hence the extra 1. With a tag 60
    // wide and a label 48 wide at 6, right() is 53 and the gap is 60 - 53 - 1 = 6.
    EXPECT_EQ(tags[0]->width() - inner.right() - 1, 6);
    EXPECT_EQ(tags[0]->height() - inner.bottom() - 1, 2);
}

TEST_F(DictionaryPageTest, TheTabHighlightMovesOverTwoHundredMilliseconds)
{
    settings().isQianyiXTabEnabled.set(false);
    settings().isBkrsTabEnabled.set(true);
    answerSearch(Json::array({ dictItem("книга", "书") }));
    open();
    controller().switchTab(0);
    search(QStringLiteral(u"книга"));
    ASSERT_EQ(page()->tabHighlights(), (QList<qreal>{ 1, 0 }));

    // Created only after the search has settled, so the hand-driven clock governs nothing but the
    // tab changes below.
    testsupport::SteppedAnimationClock clock;
    controller().switchTab(1);
    clock.step(100);
    const QList<qreal> halfway = page()->tabHighlights();
    ASSERT_EQ(halfway.size(), 2);
    // The bounds are wide so that an easing curve may put the halfway value off 0.5. What must
    // hold exactly is that the two weights add up to 1, as one tab fades out while the other fades
    // in.
    EXPECT_GT(halfway[0], 0.2);
    EXPECT_LT(halfway[0], 0.8);
    EXPECT_NEAR(halfway[0] + halfway[1], 1.0, 1e-6);
    // 100 + 120 = 220, which is past the 200 millisecond run, so the weights must have reached
    // their end values.
    clock.step(120);
    EXPECT_EQ(page()->tabHighlights(), (QList<qreal>{ 0, 1 }));

    // Back to the entry: the bar is drawn again and blends from the web tab's highlight.
    controller().switchTab(0);
    // A quarter of the way through, the web tab must still outweigh the entry tab. A bar drawn
    // anew at its final state would already show 1 and 0 here.
    clock.step(50);
    const QList<qreal> early = page()->tabHighlights();
    ASSERT_EQ(early.size(), 2);
    EXPECT_LT(early[0], 0.5);
    EXPECT_GT(early[1], 0.5);
    clock.step(200);
    EXPECT_EQ(page()->tabHighlights(), (QList<qreal>{ 1, 0 }));
    screenshot(QStringLiteral("dictionary"), QStringLiteral("tab_entry_after_blend"));
}

TEST_F(DictionaryPageTest, ScreenshotsLightAndDark)
{
    settings().isQianyiXTabEnabled.set(false);
    settings().isBkrsTabEnabled.set(false);
    // The case-relation and morphology answers stay in place for the whole test; only the search
    // answer is replaced within each pass.
    server->on("POST", DictionaryService::caseRelationPath,
        Response::json(
            R"({"success":true,"code":2000,"message":"","data":[{"caseDescription":"接四格（宾格）","meaning":"看见某人或某物","examples":[{"rerororExample":"Я вижу дом","chineseTranslation":"我看见房子"}]}]})"));
    morph->on("GET", QStringLiteral("/api/morph/smart-analysis"),
        Response::json(
            R"({"input":"видеть","primary_pos":"INFN","is_known":true,"analysis":{"normal_forms":{"normal_forms":["видеть"]},"pos_tagging":{"pos_tags":[{"word":"видеть","pos":"INFN","grammemes":["impf","tran"]}]}}})"));
    morph->on("GET", QStringLiteral("/api/morph/verb-conjugation"),
        Response::json(
            R"({"input":"видеть","normal_form":"видеть","pos":"INFN","cells":[{"tense":"pres","person":"1per","number":"sing","form":"вижу"},{"tense":"pres","person":"2per","number":"sing","form":"видишь"}]})"));
    // Two sizes times two colour modes make four passes, and the suffix built below, such as
    // 700x900_dark, keeps their pictures apart.
    for (const QSize size : { QSize(1280, 720), QSize(700, 900) }) {
        for (bool dark : { false, true }) {
            setDark(dark);
            // Without a new controller and an empty cache, a later pass would open with the
            // previous verb and not with the initial view that is photographed first.
            fw::Container::instance().remove<DictionaryController>({}, true);
            DictionaryService::instance().clearCache();
            open(size);
            const QString suffix
                = QStringLiteral("%1x%2_%3").arg(size.width()).arg(size.height()).arg(dark ? "dark" : "light");
            screenshot(QStringLiteral("dictionary"), QStringLiteral("initial_") + suffix);
            // Six hits open no entry, so this picture shows the drop-down over an empty area. The
            // single verb answered afterwards opens its entry directly.
            Json six = Json::array();
            for (const char *w : { "книга", "книги", "книгу", "книгой", "книге", "книжка" })
                six.push_back(dictItem(w, "书", { { "partOfSpeech", "名词" } }));
            answerSearch(six);
            search(QStringLiteral(u"книга"));
            screenshot(QStringLiteral("dictionary"), QStringLiteral("dropdown_") + suffix);
            answerSearch(Json::array({ pageVerb() }));
            search(QStringLiteral(u"видеть"));
            // Case relations and morphology come from requests of their own and can arrive after
            // the search has ended. The second pair of parentheses reads the value out of the
            // observable.
            ASSERT_TRUE(testsupport::waitUntil(
                [this] { return controller().caseRelationResult() && controller().morphologyAnalysis()(); }));
            ASSERT_TRUE(page()->resultWidget());
            // The entry redraws its cards on a later turn; a loaded machine can take a while.
            testsupport::waitUntil([this] {
                // The widget is fetched anew on each poll, because the page may have none for a
                // moment while it redraws.
                if (!page()->resultWidget())
                    return false;
                const QStringList names = page()->resultWidget()->cardNames();
                return names.contains(QStringLiteral("CaseRelationWidget"))
                    && names.contains(QStringLiteral("morphologySection"));
            });
            // The wait above may run out without stopping the test. The checks here then fail and
            // print the cards that were there, which says more than a bare time-out.
            const QStringList cards = page()->resultWidget()->cardNames();
            EXPECT_TRUE(cards.contains(QStringLiteral("CaseRelationWidget"))) << cards.join(',').toStdString();
            EXPECT_TRUE(cards.contains(QStringLiteral("morphologySection"))) << cards.join(',').toStdString();
            screenshot(QStringLiteral("dictionary"), QStringLiteral("verb_entry_") + suffix);
            // The morphology section can lie below the visible part of the entry, so the area is
            // scrolled just far enough to bring it into the picture.
            if (auto *scroller = page()->resultWidget()->findChild<QScrollArea *>()) {
                if (QWidget *section
                    = page()->resultWidget()->findChild<QWidget *>(QStringLiteral("morphologySection")))
                    scroller->ensureWidgetVisible(section, 0, 0);
                testsupport::spinEvents(30);
                screenshot(QStringLiteral("dictionary"), QStringLiteral("verb_morphology_") + suffix);
            }
            page()->openHistory();
            testsupport::spinEvents(60);
            screenshot(QStringLiteral("dictionary"), QStringLiteral("history_") + suffix);
            // Help is opened through page(), which needs the dictionary page to be the current
            // one, so the history page is left first.
            nav().back();
            testsupport::spinEvents(30);
            page()->openHelp();
            testsupport::spinEvents(60);
            auto *help = currentPage<DictionaryHelpPage>();
            ASSERT_NE(help, nullptr);
            // Opens the first section so that the picture shows an answer and not just headings.
            help->toggleSection(0);
            testsupport::spinEvents(30);
            screenshot(QStringLiteral("dictionary"), QStringLiteral("help_") + suffix);
            nav().back();
            testsupport::spinEvents(30);
            // Takes the dictionary page off the stack before the next pass removes its controller
            // and opens another window.
            replaceAll(QStringLiteral("/blank"));
            testsupport::spinEvents(30);
        }
    }
    // The last pass ends in dark mode, so the mode is put back to light.
    setDark(false);
}

TEST_F(DictionaryPageTest, HistoryPageFiltersDeletesUnderAFilterAndReturnsAPick)
{
    open(QSize(700, 900));
    DictionaryController &c = controller();
    // Words are added oldest first and shown newest first, so the full history reads мама, папа,
    // книга at indexes 0, 1 and 2.
    for (const char *w : { "книга", "папа", "мама" })
        c.historyManager->addToSearchHistory(QString::fromUtf8(w));
    // The task stays pending while the page is open and yields the value the page closes with. It
    // is kept here and awaited at the end of the test, once a word has been picked.
    QCoro::Task<QVariant> opened
        = nav().to([](const fw::RouteContext &) -> QWidget * { return new DictionaryHistoryPage; });
    testsupport::spinEvents(30);
    auto *history = currentPage<DictionaryHistoryPage>();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->shownWords(),
        QStringList({ QStringLiteral(u"мама"), QStringLiteral(u"папа"), QStringLiteral(u"книга") }));
    // The test does not move the clock between the three additions, yet the expected ages rise by
    // five minutes with each row: 0, 5 and 10.
    QStringList ages;
    for (QLabel *age : history->findChildren<QLabel *>(QStringLiteral("historyAge")))
        ages.append(age->text());
    EXPECT_EQ(ages, QStringList({ QStringLiteral(u"刚刚"), QStringLiteral(u"5分钟前"), QStringLiteral(u"10分钟前") }));

    // Capital letters must find the lower-case книга, so the filter ignores case for Cyrillic too.
    history->_searchHistory(QStringLiteral(u"КН"));
    testsupport::spinEvents(20);
    EXPECT_EQ(history->shownWords(), QStringList{ QStringLiteral(u"книга") });
    // The index counts in the full history, not in the filtered list. Under the filter книга is
    // the only row shown, yet it is deleted by its place 2; a filtered index of 0 would have
    // removed мама.
    history->_deleteHistoryItem(2);
    testsupport::spinEvents(20);
    EXPECT_EQ(c.searchHistory()(), QStringList({ QStringLiteral(u"мама"), QStringLiteral(u"папа") }));
    // Nothing matches the filter any more, but two words remain in the history. The empty view
    // stands for an empty history, not for a filter without matches.
    EXPECT_TRUE(history->shownWords().isEmpty());
    EXPECT_FALSE(history->showsEmptyView());
    EXPECT_EQ(toasts(QStringLiteral(u"历史记录已删除")), 1);
    // Index 7 lies beyond the two remaining words and must leave them untouched.
    history->_deleteHistoryItem(7);
    EXPECT_EQ(c.searchHistory().size(), 2);

    // Cancel keeps the history; confirm empties it and shows the empty view.
    history->_clearHistory();
    testsupport::spinEvents(20);
    auto *dialog = qobject_cast<DialogCard *>(window->modalLayer()->topContent());
    ASSERT_NE(dialog, nullptr);
    // The dialog's signals are emitted directly in place of a tap on its buttons. The dialog is
    // looked up again after each opening, because the pointer to a closed one must not be reused.
    Q_EMIT dialog->cancelled();
    testsupport::spinEvents(20);
    EXPECT_EQ(c.searchHistory().size(), 2);
    history->_clearHistory();
    testsupport::spinEvents(20);
    dialog = qobject_cast<DialogCard *>(window->modalLayer()->topContent());
    ASSERT_NE(dialog, nullptr);
    // A red tile with the white sweeping-delete icon heads the card.
    auto *confirm = qobject_cast<ConfirmDialog *>(dialog);
    ASSERT_NE(confirm, nullptr);
    ASSERT_NE(confirm->tileIcon(), nullptr);
    EXPECT_EQ(confirm->tileIcon()->glyph(), Icons::delete_sweep);
    EXPECT_EQ(confirm->tileIcon()->colour(), QColor(Qt::white));
    // forMode(false) is the light palette, which matches the mode this test runs in.
    EXPECT_EQ(confirm->tileColour(), DialogPalette::forMode(false).danger);
    screenshot(QStringLiteral("dictionary"), QStringLiteral("clear_history_dialog"));
    Q_EMIT dialog->confirmed();
    testsupport::spinEvents(20);
    EXPECT_TRUE(c.searchHistory()().isEmpty());
    EXPECT_TRUE(history->showsEmptyView());
    EXPECT_EQ(toasts(QStringLiteral(u"历史记录已清空")), 1);

    // Clearing left nothing to pick, so a word is added before _reQuery() closes the page with it
    // and completes the task started above.
    c.historyManager->addToSearchHistory(QStringLiteral(u"дом"));
    testsupport::spinEvents(20);
    history->_reQuery(QStringLiteral(u"дом"));
    const QVariant picked = runTask(std::move(opened));
    EXPECT_EQ(picked.toString(), QStringLiteral(u"дом"));
}

TEST(DictionaryHistoryAges, WholeUnits)
{
    // Both times are passed in, so the result does not depend on the system clock.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    // Units are cut, not rounded, and the cases sit at the edges: 59 seconds is still "just now",
    // 3599 seconds is 59 minutes while 3600 is one hour, and 23 hours 59 minutes stays at 23 hours
    // until 86400 seconds make a day.
    const std::pair<qint64, const char16_t *> cases[] = { { 0, u"刚刚" }, { 59, u"刚刚" }, { 300, u"5分钟前" },
        { 3599, u"59分钟前" }, { 3600, u"1小时前" }, { 23 * 3600 + 59 * 60, u"23小时前" }, { 86400, u"1天前" } };
    for (const auto &[ago, text] : cases)
        EXPECT_EQ(DictionaryHistoryPage::_formatTimestamp(now.addSecs(-ago), now), QString::fromUtf16(text)) << ago;
}

TEST(DictionaryHelp, FourCollapsedSections)
{
    const auto sections = DictionaryHelpPage::_loadHelpData();
    ASSERT_EQ(sections.size(), 4);
    EXPECT_EQ(sections[0].items.size(), 3);
    EXPECT_EQ(sections[3].title, QStringLiteral(u"联系支持"));
    EXPECT_EQ(sections[3].items.size(), 2);
    // Checks only that the first support answer contains an at sign, as an e-mail address would,
    // so the address itself can change without breaking the test.
    EXPECT_TRUE(sections[3].items[0].answer.contains(QLatin1Char('@')));
}

TEST(DictionaryViewRules, PartOfSpeechColoursSpansAndBullets)
{
    // Both Chinese and English names are accepted. The word "adverb" contains "verb" and must
    // still come out orange, not red. The English "pronoun" is green like a noun, while the
    // Chinese 代词 gets the grey.
    const std::pair<const char16_t *, QRgb> colours[]
        = { { u"名词", DictionaryPalette::green }, { u"动词", DictionaryPalette::red },
              { u"形容词", DictionaryPalette::blue }, { u"副词", DictionaryPalette::orange },
              { u"adverb", DictionaryPalette::orange }, { u"adjective", DictionaryPalette::blue },
              { u"verb", DictionaryPalette::red }, { u"conjunction", DictionaryPalette::green },
              { u"pronoun", DictionaryPalette::green }, { u"代词", DictionaryPalette::grey } };
    for (const auto &[pos, rgb] : colours)
        EXPECT_EQ(SearchResultsListWidget::getColorForPartOfSpeech(QString::fromUtf16(pos)).rgba(), rgb)
            << QString::fromUtf16(pos).toStdString();

    using U = DictionaryResultWidgetUtils;
    // Text is cut into runs by script, and whatever is neither Cyrillic nor Chinese becomes a
    // plain run that cannot be tapped. The hyphen therefore splits из-за into two tappable words.
    EXPECT_EQ(U::_clickableSpans(QStringLiteral(u"из-за")),
        Spans({ { Kind::reroror, QStringLiteral(u"из") }, { Kind::plain, QStringLiteral("-") },
            { Kind::reroror, QStringLiteral(u"за") } }));
    // The combining stress mark U+0301 is not a letter, so it forms a plain run of its own and the
    // stressed word falls into two parts.
    EXPECT_EQ(U::_clickableSpans(QStringLiteral(u"доро\u0301га")),
        Spans({ { Kind::reroror, QStringLiteral(u"доро") }, { Kind::plain, QStringLiteral(u"\u0301") },
            { Kind::reroror, QStringLiteral(u"га") } }));
    EXPECT_EQ(U::_clickableSpans(QStringLiteral(u"Я люблю 中国。")),
        Spans({ { Kind::reroror, QStringLiteral(u"Я") }, { Kind::plain, QStringLiteral(" ") },
            { Kind::reroror, QStringLiteral(u"люблю") }, { Kind::plain, QStringLiteral(" ") },
            { Kind::chinese, QStringLiteral(u"中国") }, { Kind::plain, QStringLiteral(u"。") } }));
    EXPECT_FALSE(U::_isRerororText(QStringLiteral("hello")));
    EXPECT_FALSE(U::_isRerororText(QString()));
    // One Cyrillic letter is enough, even next to a Latin one; Latin text alone and an empty
    // string do not count.
    EXPECT_TRUE(U::_isRerororText(QStringLiteral(u"a б")));

    using E = DictionaryResultWidgetExplanationCards;
    // Full-width and ASCII semicolons, the Chinese full stop and line ends all separate bullets.
    // The pair \r\n leaves neither an empty bullet nor a stray carriage return.
    EXPECT_EQ(E::_splitToBullets(QStringLiteral(u"A；B;C。D\r\nE")),
        QStringList({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
            QStringLiteral("E") }));
    // An ASCII full stop does not separate, and a leading number is kept as part of the text.
    EXPECT_EQ(E::_splitToBullets(QStringLiteral("1. x")), QStringList{ QStringLiteral("1. x") });
    // Pieces without text are dropped, so a string made only of separators gives an empty list and
    // not blank bullets.
    EXPECT_TRUE(E::_splitToBullets(QStringLiteral(u"；;。\n")).isEmpty());
}

/// A Chinese entry (no morphology to wait for) with every card that costs its first frame most:
/// three usage lists of wrapped rich text, related words, etymology and culture.
Json fullEntry(const char *query, const char *translation)
{
    Json examples = Json::array();
    for (int i = 0; i < 6; ++i)
        examples.push_back(Json({ { "reroror", "Я читаю интересную книгу о старой Москве." },
            { "chinese", "我在读一本关于老莫斯科的有趣的书。" } }));
    Json content = Json::object();
    // The same six examples fill all three lists, so the entry has 18 example rows to lay out.
    content["usage"] = Json({ { "examples", examples }, { "expressions", examples }, { "contexts", examples } });
    content["related_words"] = Json({ { "synonyms", Json::array({ "том", "издание" }) } });
    content["etymology"] = "来自古斯拉夫语。";
    content["cultural_notes"] = "阅读被视为受过教育的人的重要标志。";
    return dictItem(query, translation, { { "contentJson", content } });
}

/// Each frame the window starts to draw while it runs: the entry the view holds, its visible
/// cards and the card widgets themselves, and a grab taken just before that frame is painted.
class FrameLog : public QObject {
public:
    // A frame in which the entry view is missing or hidden keeps these members empty. That is how
    // an empty frame shows up in the log.
    struct Frame {
        DictionaryController::Entry entry;
        QStringList cards;
        QList<QWidget *> cardWidgets;
        QImage image;
    };
    // The filter sits on the application and sees the events of every object in its thread, so
    // eventFilter() has to pick out those of the page's window. The destructor takes it off again,
    // which limits the log to this object's lifetime.
    explicit FrameLog(DictionaryPage *page) : m_page(page) { qApp->installEventFilter(this); }
    ~FrameLog() override { qApp->removeEventFilter(this); }
    QList<Frame> frames;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt sends UpdateRequest to the top-level window when it is due for repainting, and a
        // filter runs before the receiver. Returning false lets the event go on, so the window
        // still paints as usual. The QPointer turns null if the page is destroyed while the log
        // lives.
        if (event->type() != QEvent::UpdateRequest || !m_page || watched != m_page->window())
            return false;
        Frame frame;
        if (DictionaryResultWidget *result = m_page->resultWidget(); result && result->isVisible()) {
            frame.entry = result->inputs().entry;
            frame.cards = result->cardNames();
            frame.cardWidgets = result->cards();
            frame.image = result->grab().toImage();
        }
        // Appended even when no entry view was visible, since leaving such frames out would hide
        // the very gap the test looks for.
        frames.append(frame);
        return false;
    }

private:
    QPointer<DictionaryPage> m_page;
};

// A pick from the list and a step back or forward show an entry the controller already holds:
// the first frame after it paints that entry's cards where they stay, and no later frame drops
// or builds them again (a column filled while on show appeared a turn late, after an empty frame).
TEST_F(DictionaryPageTest, TheFirstFrameAfterAPickOrAStepShowsTheEntrysCards)
{
    settings().isQianyiXTabEnabled.set(false);
    settings().isBkrsTabEnabled.set(false);
    answerSearch(Json::array({ fullEntry("书", "книга"), fullEntry("书本", "книжка"), fullEntry("书店", "магазин") }));
    open(QSize(1000, 900));
    search(QStringLiteral(u"书"));
    ASSERT_EQ(page()->searchBar()->suggestionCount(), 3);
    // A list held by the test, so the pick below does not depend on what the controller does with
    // its results afterwards.
    const QList<SearchResultItem> items = controller().searchResults();
    ASSERT_EQ(items.size(), 3);
    // The order in which fullEntry() has to be laid out. The position of the examples card is
    // looked up in this list further down.
    const QStringList allCards{ QStringLiteral("mainDefinitionCard"), QStringLiteral("examplesCard"),
        QStringLiteral("expressionsCard"), QStringLiteral("contextsCard"), QStringLiteral("relatedWordsCard"),
        QStringLiteral("etymologyCard"), QStringLiteral("culturalCard") };
    struct Case {
        const char *name;
        std::function<void()> act;
        QString shows;
    };
    // The cases build on one another: the pick puts 书本 after 书 in the trail, the step back returns
    // to 书, and the step forward needs that step back to have happened.
    const Case cases[] = {
        { "pick from the list", [&] { fw::fireAndForget(controller().selectSearchResult(items[1]), "pick"); },
            QStringLiteral(u"书本") },
        { "step back", [&] { controller().goBackToPreviousQuery(); }, QStringLiteral(u"书") },
        { "step forward", [&] { controller().goForwardToNextQuery(); }, QStringLiteral(u"书本") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Installed before the action, so the very first frame after it is caught. Each case has a
        // log of its own.
        FrameLog log(page());
        c.act();
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return !log.frames.isEmpty() && log.frames.last().entry && log.frames.last().entry->query == c.shows;
        }));
        // Keeps running after the entry has appeared, so that a late rebuild would leave frames in
        // the log.
        testsupport::spinEvents(200);
        DictionaryResultWidget *result = page()->resultWidget();
        ASSERT_TRUE(result);
        ASSERT_EQ(result->cardNames(), allCards);
        // The picture after everything has come to rest is the measure for the first frame.
        const QImage settled = result->grab().toImage();
        const QRect examples = result->cards().at(allCards.indexOf(QStringLiteral("examplesCard")))->geometry();
        // Skips frames that still show the previous entry. A frame without any entry also ends the
        // loop, so a blank one counts as the first frame and fails the entry check below.
        qsizetype first = 0;
        while (first < log.frames.size() && log.frames[first].entry && log.frames[first].entry->query != c.shows)
            ++first;
        ASSERT_LT(first, log.frames.size());
        for (qsizetype i = first; i < log.frames.size(); ++i) {
            const FrameLog::Frame &frame = log.frames[i];
            SCOPED_TRACE(i - first);
            ASSERT_TRUE(frame.entry);
            EXPECT_EQ(frame.entry->query, c.shows);
            EXPECT_EQ(frame.cards, allCards);
            // The same card widgets from the first frame on: the entry is drawn once.
            EXPECT_EQ(frame.cardWidgets, log.frames.last().cardWidgets);
        }
        // The examples card of the first frame is already where and as it settles.
        ASSERT_EQ(log.frames[first].image.size(), settled.size());
        // Only the part cut out by the examples card's geometry is compared, pixel by pixel, with
        // the same rectangle applied to both pictures.
        EXPECT_TRUE(log.frames[first].image.copy(examples) == settled.copy(examples))
            << "the first frame paints the examples card otherwise than it settles";
    }
}

// Stepping back to an entry, across a later lookup and its loading view, shows the very cards it
// had: nothing is built again for an entry the view laid out before.
TEST_F(DictionaryPageTest, AStepBackAcrossALookupShowsTheCardsTheEntryHad)
{
    settings().isQianyiXTabEnabled.set(false);
    settings().isBkrsTabEnabled.set(false);
    open(QSize(1000, 900));
    // Each word is the only hit of its own answer, so its entry opens at once. An ASSERT inside
    // the lambda leaves just the lambda, not the test.
    auto lookUp = [&](const char *word, const char *translation) {
        answerSearch(Json::array({ fullEntry(word, translation) }));
        search(QString::fromUtf8(word));
        ASSERT_TRUE(page()->resultWidget());
        ASSERT_EQ(page()->resultWidget()->inputs().entry->query, QString::fromUtf8(word));
    };
    lookUp("书", "книга");
    // A QPointer turns null when its widget is deleted. Plain pointers could not tell a kept card
    // from a new one that happened to get the same address.
    QList<QPointer<QWidget>> first;
    for (QWidget *card : page()->resultWidget()->cards())
        first.append(card);
    // Guards the comparison at the end, which would pass without checking anything if the entry
    // had no cards.
    ASSERT_GE(first.size(), 5);
    lookUp("书店", "магазин");

    controller().goBackToPreviousQuery();
    // The entry view may be absent while the page changes over, so both the widget and its entry
    // are checked before the query is read.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return page()->resultWidget() && page()->resultWidget()->inputs().entry
            && page()->resultWidget()->inputs().entry->query == QStringLiteral(u"书");
    }));
    const QList<QWidget *> shown = page()->resultWidget()->cards();
    ASSERT_EQ(shown.size(), first.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        EXPECT_FALSE(first[i].isNull()) << "card " << i << " was built again";
        EXPECT_EQ(shown[i], first[i].data()) << "card " << i;
    }
}

TEST_F(DictionaryPageTest, EntryViewCardsAndTappableWords)
{
    open(QSize(700, 900));
    // Called for its effect alone: the controller is registered before entry widgets are built
    // outside the page.
    controller();
    QStringList tapped;
    // Builds an entry view straight from data, without a search. The tap callback holds a
    // reference to the list, which is declared first and so outlives the widgets.
    auto make = [&](DictionaryData d) {
        DictionaryResultInputs inputs;
        inputs.entry = std::make_shared<const DictionaryData>(std::move(d));
        inputs.onWordTap = [&tapped](const QString &w) { tapped.append(w); };
        return new DictionaryResultWidget(inputs);
    };
    DictionaryData chinese;
    chinese.query = QStringLiteral(u"书");
    chinese.translation = QStringLiteral(u"книга");
    chinese.grammar.grammaticalCase = QStringLiteral(u"一格");
    std::unique_ptr<DictionaryResultWidget> a(make(chinese));
    EXPECT_EQ(a->cardNames(), QStringList({ QStringLiteral("mainDefinitionCard"), QStringLiteral("grammarCard") }));
    EXPECT_EQ(a->findChild<QLabel *>(QStringLiteral("headword"))->text(), QStringLiteral(u"书"));

    DictionaryData reroror;
    reroror.query = QStringLiteral(u"книга");
    reroror.originalForm = QStringLiteral(u"книга");
    reroror.type = QStringLiteral("word");
    // The explanation is present but empty and still gets its card, while the empty sentence
    // analysis adds none. Of the three usage lists only the examples are filled, so neither
    // expressions nor contexts appear.
    reroror.aiExplanation = AIExplanation{};
    reroror.sentenceAnalysis = SentenceAnalysis{};
    reroror.usage = Usage{ { { QStringLiteral(u"из-за книги"), QStringLiteral(u"因为书") } }, {}, {} };
    std::unique_ptr<DictionaryResultWidget> b(make(reroror));
    // The case-relation card is there but takes no room until a relation arrives.
    EXPECT_NE(b->findChild<CaseRelationWidget *>(), nullptr);
    EXPECT_EQ(a->findChild<CaseRelationWidget *>(), nullptr);
    EXPECT_EQ(b->cardNames(),
        QStringList({ QStringLiteral("mainDefinitionCard"), QStringLiteral("examplesCard"),
            QStringLiteral("aiExplanationCard") }));
    EXPECT_NE(b->findChild<QWidget *>(QStringLiteral("handwritingBox")), nullptr);
    EXPECT_EQ(b->findChild<QWidget *>(QStringLiteral("grammarCard")), nullptr);
    // The label is found by its plainText property, as the text it displays carries a link for
    // each tappable word.
    QLabel *example = nullptr;
    for (QLabel *l : b->findChildren<QLabel *>())
        if (l->property("plainText").toString() == QStringLiteral(u"из-за книги"))
            example = l;
    ASSERT_NE(example, nullptr);
    // The number in the link counts all runs, plain ones included: из is 0, the hyphen 1, за 2,
    // the space 3 and книги 4. Counting words alone would have given книги for 2.
    Q_EMIT example->linkActivated(QStringLiteral("w:2"));
    EXPECT_EQ(tapped, QStringList{ QStringLiteral(u"за") });
    EXPECT_EQ(DictionaryResultWidgetBasicCards::reportLines(reroror).size(), 1);
}

} // namespace

namespace {

// The web tab against a real engine: a loopback page stands in for the site.
TEST_F(DictionaryPageTest, TheWebTabLoadsTheSitePageAndEndsItsLoading)
{
    // Has to come before the web tab is opened, because the web widget otherwise falls back to its
    // panel.
    fw::WebViewFactory::setEnabled(true);
    // The engine runs here offscreen: a missing engine is a failure, not a reason to skip.
    ASSERT_TRUE(fw::WebViewFactory::isAvailable())
        << "web engine unavailable: " << fw::WebViewFactory::unavailableReason().toStdString();
    testsupport::FakeServer site;
    site.on("GET", QStringLiteral("/slovo.php"),
        Response::html(200,
            "<!doctype html><html><head><meta charset=\"utf-8\"></head>"
            "<body><h2>книга</h2><p>书；书籍</p></body></html>"));
    // Replaces the address set in SetUp() before the page exists, and keeps the trailing slash
    // that the address there has too.
    setVariable("ZORVIK_BKRS_BASE_URL", (site.baseUrl() + QStringLiteral("/")).toUtf8());
    // With QianyiX off the BKRS tab moves up to index 1, which is the tab chosen below.
    settings().isQianyiXTabEnabled.set(false);
    settings().isBkrsTabEnabled.set(true);
    answerSearch(Json::array({ dictItem("книга", "书") }));
    open();
    search(QStringLiteral(u"книга"));
    controller().switchTab(1);
    testsupport::spinEvents(20);
    QianyiXWebViewWidget *web = page()->webView();
    ASSERT_NE(web, nullptr);
    ASSERT_NE(web->webViewController(), nullptr) << "the engine is available, so the view must be real";
    EXPECT_EQ(web->fallbackPanel(), nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !web->isLoading(); }, 20000));
    // Loading that has ended does not tell how it ended, so full progress and the absence of a
    // time-out are checked as well.
    EXPECT_EQ(web->progress(), 100);
    EXPECT_FALSE(web->hasTimedOut());
    // Exactly one request means that showing the tab loaded the page once and did not load it
    // again.
    EXPECT_EQ(site.requestCount("GET", QStringLiteral("/slovo.php")), 1);
}

} // namespace
