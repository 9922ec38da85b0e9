/*
 * Drives the custom wordbook pages in a real window: the create and edit form, the book card with
 * its action sheet, word search, batch results and word management. Pages are pushed through the
 * navigator and share the controller that the fixture opens, so a test can act on a widget and
 * check the controller, or the other way round. Most page tests run in light and dark and at phone
 * and tablet width, and save screenshots named after the combination. Time has two sources here:
 * the manual clock releases delayed searches, while spinEvents() lets layout and animations run.
 * The last tests step the animation clock by hand to look inside a blend.
 */
#include "custom_fixture.h"

#include "config/routes.h"
#include "design/design_tokens.h"
#include "modules/custom_wordbook/batch_search_results_page.h"
#include "modules/custom_wordbook/custom_wordbook_card.h"
#include "modules/custom_wordbook/custom_wordbook_create_page.h"
#include "modules/custom_wordbook/manage_words/custom_wordbook_manage_words_binding.h"
#include "modules/custom_wordbook/manage_words/custom_wordbook_manage_words_controller.h"
#include "modules/custom_wordbook/manage_words/custom_wordbook_manage_words_page.h"
#include "modules/custom_wordbook/views/word_card.h"
#include "modules/custom_wordbook/views/word_search_area.h"
#include "modules/custom_wordbook/views/word_search_bottom_actions.h"
#include "modules/custom_wordbook/word_search_page.h"
#include "support/frozen_animation_clock.h"
#include "support/shadow_look.h"
#include "widgets/learning/vocabulary_info_chip.h"
#include "widgets/settings/settings_switch.h"
#include "widgets/shadow_under.h"
#include "widgets/unified_search_bar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

using namespace customtest;

const QString kArea = QStringLiteral("custom_wordbook");

// Searches the whole tree below root by object name. The result is null when root is null, when
// the name is not found, or when the widget is of another type than W.
template <typename W> W *named(QWidget *root, const QString &name)
{
    return root ? root->findChild<W *>(name) : nullptr;
}

// Asks whether the widget would be seen within its window, whatever the state of the window
// itself. A hidden parent therefore counts as hidden, and so does a null pointer, which lets
// callers pass the result of named() straight in.
bool shown(QWidget *w)
{
    return w && w->isVisibleTo(w->window());
}

/// Types `text` into `field` one key press at a time, as a keyboard would.
void typeInto(QWidget *field, const QString &text)
{
    // The line edit takes its text from the event, so the key code can stay unknown, even for
    // Cyrillic. sendEvent() returns after the event is handled, so any filter has already cleaned
    // one character when the next one arrives.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &release);
    }
}

// Adds a phone-sized window and the management route to the shared fixture. The other pages have
// no route here and are pushed by pushPage() from a factory.
class CustomWordbookScreensTest : public CustomFixture {
protected:
    void SetUp() override
    {
        CustomFixture::SetUp();
        fw::RoutePage manage;
        manage.name = Routes::customWordbookManageWords;
        manage.page = [](const fw::RouteContext &) -> QWidget * { return new CustomWordbookManageWordsPage; };
        // The binding runs with the route and supplies the page's own controller, so this page is
        // opened by name and not through pushPage().
        manage.bindings = { &CustomWordbookManageWordsBinding::dependencies };
        showWindow({ manage }, QSize(420, 800));
        controller = &CustomFixture::open();
    }

    // The navigation task is not waited for; the 40 ms of events give the page time to be built
    // and shown. The result is null if the page on top is not a Page, so callers assert on it
    // first. The factory is copied into the builder and may run after this call's arguments are
    // gone.
    template <typename Page> Page *pushPage(std::function<QWidget *()> make)
    {
        fw::PageBuilder builder = [make](const fw::RouteContext &) -> QWidget * { return make(); };
        fw::fireAndForget(nav().to(builder), QStringLiteral("test"));
        testsupport::spinEvents(40);
        return currentPage<Page>();
    }

    // The spin lets the resize reach the page, which may switch layouts, before a test looks for
    // widgets.
    void resize(int width, int height = 800)
    {
        window->resize(width, height);
        testsupport::spinEvents(60);
    }

    // Not owned: the container holds the controller and drops it at tear-down.
    CustomWordbookController *controller = nullptr;
};

// The boundary is strict: 600 still gives the phone layout, 601 the tablet one with its preview
// panel. The light pass leaves the title empty and so sees the placeholder in the preview, while
// the dark pass sees the title it set.
TEST_F(CustomWordbookScreensTest, CreatePageSwitchesLayoutAbove600AndShowsTheForm)
{
    for (const bool dark : { false, true }) {
        setDark(dark);
        // Set before the page is built, so the page has to read the controller's present value and
        // cannot rely on being told of a change.
        controller->titleController.set(dark ? QStringLiteral("夜间词书") : QString());
        auto *page = pushPage<CustomWordbookCreatePage>([] { return new CustomWordbookCreatePage; });
        ASSERT_NE(page, nullptr);
        for (const int width : { 600, 601, 1000 }) {
            resize(width);
            EXPECT_EQ(page->isTabletLayout(), width > 600) << width;
            QWidget *preview = named<QWidget>(page, QStringLiteral("previewPanel"));
            EXPECT_EQ(shown(preview), width > 600) << width << " found " << (preview != nullptr);
        }
        auto *title = named<QLabel>(page, QStringLiteral("previewTitle"));
        ASSERT_NE(title, nullptr);
        // The check reads the tooltip, which holds the whole title even where the label may show
        // it shortened.
        EXPECT_EQ(title->toolTip(), dark ? QStringLiteral("夜间词书") : QStringLiteral("词书标题预览"));
        EXPECT_EQ(named<QLabel>(page, QStringLiteral("saveText"))->text(), QStringLiteral("创建词书"));
        screenshot(kArea, dark ? QStringLiteral("create_tablet_dark") : QStringLiteral("create_tablet_light"));
        resize(420);
        screenshot(kArea, dark ? QStringLiteral("create_phone_dark") : QStringLiteral("create_phone_light"));
        nav().back();
        testsupport::spinEvents(30);
    }
}

// A book needs 30 words to be made public. With 29 a click on the switch leaves both the switch
// and the controller off and opens a dialog that names the count; with 30 both turn on. Neither
// edit is saved, which sets up the last part: a new create page must not inherit the id, title or
// category of the book e1.
TEST_F(CustomWordbookScreensTest, EditingUnderThirtyWordsRefusesPublicAndAnAbandonedEditIsNotShownToCreate)
{
    const struct {
        int words;
        bool turnsOn;
    } cases[] = { { 29, false }, { 30, true } };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.words);
        CustomWordbook b = book(QStringLiteral("e1"), t.words);
        // Not the default category, so that the check at the end can tell a reset form from a
        // leftover one.
        b.category = QStringLiteral("其它");
        auto *page = pushPage<CustomWordbookCreatePage>([b] { return new CustomWordbookCreatePage(b); });
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(controller->editingWordbookId, QStringLiteral("e1"));
        EXPECT_EQ(named<QLineEdit>(page, QStringLiteral("categoryBox"))->text(), QStringLiteral("其它"));
        auto *toggle = named<SettingsSwitch>(page, QStringLiteral("publicSwitch"));
        ASSERT_NE(toggle, nullptr);
        toggle->click();
        testsupport::spinEvents(40);
        // Controller and switch are checked separately, as a refused click could leave the switch
        // on while the value stays false.
        EXPECT_EQ(controller->isPublic(), t.turnsOn);
        EXPECT_EQ(toggle->isOn(), t.turnsOn);
        const bool refused = window->findChild<QLabel *>() && !t.turnsOn;
        if (refused) {
            bool sawDialog = false;
            for (QLabel *l : window->findChildren<QLabel *>())
                sawDialog = sawDialog || l->text().contains(QStringLiteral("当前词书只有29个单词"));
            EXPECT_TRUE(sawDialog);
            screenshot(kArea, QStringLiteral("edit_public_refused"));
            // Escape is sent to the dialog before going back, so that back() is left to deal with
            // the page.
            QTest::keyClick(window.get(), Qt::Key_Escape);
            testsupport::spinEvents(40);
        }
        nav().back();
        testsupport::spinEvents(40);
    }
    // Back on create: the abandoned edit's values are gone.
    auto *create = pushPage<CustomWordbookCreatePage>([] { return new CustomWordbookCreatePage; });
    ASSERT_NE(create, nullptr);
    EXPECT_FALSE(controller->editingWordbookId.has_value());
    EXPECT_TRUE(named<QLineEdit>(create, QStringLiteral("titleField"))->text().isEmpty());
    EXPECT_EQ(controller->selectedCategory(), QStringLiteral("用户分享"));
}

// Runs the card in four combinations. Dark also stands for a public book and tablet for another
// difficulty, so the chips' texts vary without more loops. The order at the end matters to the
// card's owner: the sheet has to be gone when the callback runs, because the callback may open a
// page or dialog of its own.
TEST_F(CustomWordbookScreensTest, CardShowsChipsAndItsSheetClosesBeforeReporting)
{
    for (const bool dark : { false, true }) {
        setDark(dark);
        for (const bool tablet : { false, true }) {
            CustomWordbook b = book(QStringLiteral("c1"), 42, dark ? 1 : 0);
            b.difficulty = tablet ? QStringLiteral("中级") : QStringLiteral("专家");
            // Three lines with a long first one, to show in the screenshots how the card deals
            // with more text than it has room for.
            b.description = QStringLiteral("第一行很长的描述，第一行很长的描述，第一行很长的描述\n第二行\n第三行");
            QStringList reported;
            // Starts true so that a callback that never runs fails the check as well.
            bool sheetOpenWhenReported = true;
            // The card's callback keeps references to this iteration's locals, so the page is
            // popped at the end of the iteration, before they go.
            auto *holder = pushPage<QWidget>([&, b, tablet]() -> QWidget * {
                auto *w = new QWidget;
                auto *l = new QVBoxLayout(w);
                l->addWidget(new CustomWordbookCard(b, tablet, [&](const QString &key, const CustomWordbook &) {
                    // The sheet counts as open only while it exists and is visible; one that is
                    // hidden and waiting to be deleted passes as closed.
                    reported << key;
                    sheetOpenWhenReported
                        = window->findChild<QWidget *>(QStringLiteral("CustomWordbookActionSheet")) != nullptr
                        && window->findChild<QWidget *>(QStringLiteral("CustomWordbookActionSheet"))->isVisible();
                }));
                l->addStretch(1);
                return w;
            });
            ASSERT_NE(holder, nullptr);
            resize(tablet ? 900 : 420);
            auto *card = holder->findChild<CustomWordbookCard *>();
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(named<QLabel>(card, QStringLiteral("stripHint")) != nullptr, tablet);
            auto *difficulty = named<VocabularyInfoChip>(card, QStringLiteral("chipDifficulty"));
            EXPECT_EQ(difficulty->label(), b.difficulty);
            EXPECT_EQ(named<VocabularyInfoChip>(card, QStringLiteral("chipVisibility"))->label(),
                dark ? QStringLiteral("公开") : QStringLiteral("私有"));
            EXPECT_EQ(
                named<VocabularyInfoChip>(card, QStringLiteral("chipCount"))->label(), QStringLiteral("42个单词"));
            // Gives names such as card_tablet_dark, so that no combination overwrites another's
            // picture.
            const QString suffix = QStringLiteral("%1_%2").arg(tablet ? "tablet" : "phone", dark ? "dark" : "light");
            screenshot(kArea, QStringLiteral("card_") + suffix);
            QWidget *sheet = card->openActions();
            ASSERT_NE(sheet, nullptr);
            testsupport::spinEvents(60);
            screenshot(kArea, QStringLiteral("sheet_") + suffix, nullptr, 400);
            auto *share = named<VocabularyPanel>(sheet, QStringLiteral("sheet_share"));
            ASSERT_NE(share, nullptr);
            // The share entry offers the opposite of the present state: a public book, here the
            // dark pass, can be made private. The text is looked for among all labels of the
            // panel, whatever their order.
            bool saysPrivate = false;
            for (QLabel *l : share->findChildren<QLabel *>())
                saysPrivate = saysPrivate || l->text() == QStringLiteral("设为私有");
            EXPECT_EQ(saysPrivate, dark);
            share->tap();
            testsupport::spinEvents(30);
            EXPECT_EQ(reported, QStringList{ QStringLiteral("share") });
            EXPECT_FALSE(sheetOpenWhenReported);
            nav().back();
            testsupport::spinEvents(30);
        }
    }
}

// One page per theme is resized from phone to tablet width, so the same search, selection and
// batch text must work after the layout has changed. Each pass ends with the selection and the
// batch input cleared, since the controller keeps them beyond the page.
TEST_F(CustomWordbookScreensTest, WordSearchInBothModesPhoneAndTablet)
{
    const CustomWordbook b = book(QStringLiteral("s1"), 5);
    for (const bool dark : { false, true }) {
        setDark(dark);
        controller->setBatchMode(false);
        auto *page = pushPage<WordSearchPage>([b] { return new WordSearchPage(b); });
        ASSERT_NE(page, nullptr);
        for (const bool tablet : { false, true }) {
            resize(tablet ? 1000 : 420);
            EXPECT_EQ(page->isTabletLayout(), tablet);
            // The phone pass ends in batch mode, and the search field used next belongs to single
            // mode.
            controller->setBatchMode(false);
            testsupport::spinEvents(40);
            // Looked up again on each pass rather than kept from the last one, as the change of
            // layout may rebuild the area.
            auto *area = page->findChild<WordSearchArea *>();
            ASSERT_NE(area, nullptr);
            area->searchBar()->field()->setFocus();
            typeInto(area->searchBar()->field(), QStringLiteral("к1о"));
            EXPECT_EQ(controller->searchKeyword(), QStringLiteral("ко")) << "digits are filtered";
            // Moves the manual clock past the delay between typing and searching. Letting the
            // search for ко finish here keeps its result from mixing with the next one.
            clock->clock.advance(1000);
            ASSERT_TRUE(settle(*controller));
            area->searchBar()->field()->setText(QStringLiteral("ко|пёс|кит"));
            // QLineEdit does not emit textEdited for setText(), so the controller is told
            // directly. The fake server splits the keyword at the bars, which gives three words.
            controller->onSearchTextChanged(QStringLiteral("ко|пёс|кит"));
            clock->clock.advance(1000);
            ASSERT_TRUE(settle(*controller));
            testsupport::spinEvents(60);
            ASSERT_EQ(controller->searchResults.size(), 3);
            QList<WordCard *> cards = page->findChildren<WordCard *>();
            ASSERT_EQ(cards.size(), 3);
            // The first and last of three, so the bar below must count what is selected and not
            // what was found.
            cards[0]->tap();
            cards[2]->tap();
            // A longer spin than elsewhere, to give the bottom bar time to come in before it is
            // checked and photographed.
            testsupport::spinEvents(400);
            EXPECT_TRUE(shown(page->bottomActions()));
            EXPECT_EQ(page->bottomActions()->addLabel()->text(), QStringLiteral("确认添加 2 个单词"));
            const QString suffix = QStringLiteral("%1_%2").arg(tablet ? "tablet" : "phone", dark ? "dark" : "light");
            screenshot(kArea, QStringLiteral("search_single_") + suffix);
            // A Latin letter: the amber warning, and the scheduled search never goes out.
            const int before = count(kSearchPath);
            // The letter joins the text already in the field. Unlike a digit it is not filtered
            // out, but it turns the hint on and holds the search back.
            typeInto(area->searchBar()->field(), QStringLiteral("x"));
            testsupport::spinEvents(40);
            EXPECT_TRUE(shown(area->hint()));
            EXPECT_EQ(area->hint()->text(), QStringLiteral("不支持英文搜索，请输入俄语或中文"));
            // Twice the step that released the searches above, so an unchanged count means the
            // search was dropped and is not merely late.
            clock->clock.advance(2000);
            testsupport::spinEvents(40);
            EXPECT_EQ(count(kSearchPath), before);
            screenshot(kArea, QStringLiteral("search_english_") + suffix);
            area->searchBar()->clearText();

            controller->setBatchMode(true);
            testsupport::spinEvents(60);
            auto *input = named<QPlainTextEdit>(page, QStringLiteral("batchInput"));
            ASSERT_NE(input, nullptr);
            // Batch text reaches the controller as written, with its digits and line breaks; the
            // filter seen in the single field does not apply here.
            input->setPlainText(QStringLiteral("привет\n12 спасибо\n"));
            EXPECT_EQ(controller->batchInputController(), QStringLiteral("привет\n12 спасибо\n"));
            EXPECT_TRUE(shown(page->bottomActions())) << "the selection survives the mode switch";
            screenshot(kArea, QStringLiteral("search_batch_") + suffix);
            // The selection outlives the switch of modes, so without this the next pass would
            // start with two words and its count would be off.
            controller->clearSelectedWords();
            input->clear();
        }
        nav().back();
        testsupport::spinEvents(30);
    }
}

// Typing goes from the field to the controller and the keyword is written back to the field. The
// test makes sure that this round trip settles on one cleaned text instead of bringing removed
// characters back.
TEST_F(CustomWordbookScreensTest, TheWordSearchFieldAndKeywordHoldWhatTheFormatterLetsThrough)
{
    const CustomWordbook b = book(QStringLiteral("s1"), 5);
    controller->setBatchMode(false);
    auto *page = pushPage<WordSearchPage>([b] { return new WordSearchPage(b); });
    ASSERT_NE(page, nullptr);
    auto *area = page->findChild<WordSearchArea *>();
    ASSERT_NE(area, nullptr);
    QLineEdit *field = area->searchBar()->field();
    field->setFocus();
    // Doubled blanks and hyphens, a leading hyphen, a digit last: each key is cleaned as it comes.
    typeInto(field, QStringLiteral("  -abc--д 1"));
    testsupport::spinEvents(40);
    // Of eleven keys three are dropped: the second blank, the second hyphen in a row and the digit
    // 1. The first hyphen stays, as it follows a blank, and so do the Latin letters, which are
    // merely warned about.
    const QString cleaned = QStringLiteral(" -abc-д ");
    EXPECT_EQ(field->text(), cleaned);
    EXPECT_EQ(controller->searchKeyword(), cleaned);
    // A second spin, so that a late write-back to the field would still be caught.
    testsupport::spinEvents(40);
    EXPECT_EQ(field->text(), cleaned) << "the keyword written back is the cleaned one";
    nav().back();
    testsupport::spinEvents(30);
}

// The page keeps its own selection until it is confirmed, then adds the words and closes. Its two
// lines give three results: кот from the first, пёс and кит from the second, which the server
// splits at the bar.
TEST_F(CustomWordbookScreensTest, BatchResultsSelectAllAndAddThroughTheSharedController)
{
    // The results page closes itself after adding, so it needs a page beneath it to go back to.
    replaceAll(QStringLiteral("/blank"));
    testsupport::spinEvents(30);
    const CustomWordbook b = book(QStringLiteral("s1"), 5);
    controller->batchInputController.set(QStringLiteral("кот\nпёс|кит"));
    auto *page = pushPage<BatchSearchResultsPage>([] {
        return new BatchSearchResultsPage(QStringLiteral("s1"), QStringLiteral("我的旅行词书"), { "кот", "пёс|кит" });
    });
    ASSERT_NE(page, nullptr);
    // The page starts its searches by itself when opened, so the test waits for them instead of
    // asking for them.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page->isBusy(); }));
    testsupport::spinEvents(60);
    ASSERT_EQ(page->results().size(), 3);
    page->_toggleWordSelection(page->results()[0]);
    page->_toggleWordSelection(page->results()[1]);
    EXPECT_EQ(page->selection().size(), 2);
    // With two of three chosen, the toggle completes the selection and does not clear it. It
    // clears only when all are chosen already, as the next call shows.
    page->_toggleSelectAll();
    EXPECT_EQ(page->selection().size(), 3);
    EXPECT_TRUE(controller->selectedWords.isEmpty()) << "nothing is chosen in the shared search before confirming";
    screenshot(kArea, QStringLiteral("batch_results_light"));
    page->_toggleSelectAll();
    EXPECT_TRUE(page->selection().isEmpty());
    // Selected again, as the call before left nothing to add.
    page->_toggleSelectAll();
    runTask(page->_addSelectedWords());
    const QList<testsupport::Request> sent = server->requests("POST", kAddWordsPath);
    ASSERT_EQ(sent.size(), 1);
    // One request carries all the ids, in the order of the results.
    EXPECT_EQ(bodyOf(sent[0])["wordIds"].dump(), Json({ "id-кот", "id-пёс", "id-кит" }).dump());
    testsupport::spinEvents(40);
    // A null result means that another page is on top, so the results page did close itself.
    EXPECT_EQ(currentPage<BatchSearchResultsPage>(), nullptr);

    // The dark look, built in dark mode.
    setDark(true);
    auto *dark = pushPage<BatchSearchResultsPage>([] {
        return new BatchSearchResultsPage(QStringLiteral("s1"), QStringLiteral("我的旅行词书"), { "кот", "пёс|кит" });
    });
    ASSERT_NE(dark, nullptr);
    // This page searches for itself too. Toggling before the results are in would leave the
    // picture without a selection.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dark->isBusy(); }));
    dark->_toggleSelectAll();
    screenshot(kArea, QStringLiteral("batch_results_dark"), nullptr, 200);
}

// An empty list of lines must not turn into a search for an empty keyword. The page goes straight
// to its "nothing found" text.
TEST_F(CustomWordbookScreensTest, BatchResultsWithoutLinesSendNothing)
{
    auto *page = pushPage<BatchSearchResultsPage>(
        [] { return new BatchSearchResultsPage(QStringLiteral("s1"), QStringLiteral("空"), {}); });
    ASSERT_NE(page, nullptr);
    testsupport::spinEvents(40);
    EXPECT_EQ(count(kSearchPath), 0);
    bool sawEmpty = false;
    for (QLabel *l : page->findChildren<QLabel *>())
        sawEmpty = sawEmpty || l->text() == QStringLiteral("未找到匹配的单词");
    EXPECT_TRUE(sawEmpty);
}

// While words are being selected the add button is hidden, and it returns when selecting ends. The
// statistics card depends on the width alone here: it is there on the tablet and absent on the
// phone.
TEST_F(CustomWordbookScreensTest, ManagePageSelectingPhoneAndTablet)
{
    Json words = Json::array();
    for (int n = 1; n <= 6; ++n)
        words.push_back(Json{ { "wordId", "m" + std::to_string(n) }, { "word", "книга" + std::to_string(n) },
            { "translation", "书" }, { "pronunciation", "ˈkniɡə" }, { "description", "名词，阴性，复数 книги" } });
    // Answers page 1 of 2, so the page is shown as one of a longer list, with more words to come.
    server->on("POST", kWordsPath,
        Response::json(envelope(Json{ { "words", words }, { "currentPage", 1 }, { "totalPages", 2 } })));
    for (const bool dark : { false, true }) {
        setDark(dark);
        // The book travels as a route argument wrapped in a QVariant, as this page's factory takes
        // no book.
        push(Routes::customWordbookManageWords,
            QVariantMap{ { QStringLiteral("book"), QVariant::fromValue(book(QStringLiteral("m"), 26, 1)) } });
        auto *page = currentPage<CustomWordbookManageWordsPage>();
        ASSERT_NE(page, nullptr);
        CustomWordbookManageWordsController *c = page->controller();
        ASSERT_NE(c, nullptr);
        // The words have to be loaded before one of them, m2, can be selected.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !c->isLoading(); }));
        for (const bool tablet : { false, true }) {
            resize(tablet ? 1000 : 420);
            EXPECT_EQ(page->isTabletLayout(), tablet);
            c->enterSelectionMode();
            c->toggleWordSelection(QStringLiteral("m2"));
            testsupport::spinEvents(60);
            EXPECT_FALSE(shown(named<QWidget>(page, QStringLiteral("addWordsFab"))));
            EXPECT_EQ(shown(named<QWidget>(page, QStringLiteral("statisticsCard"))), tablet);
            const QString suffix = QStringLiteral("%1_%2").arg(tablet ? "tablet" : "phone", dark ? "dark" : "light");
            screenshot(kArea, QStringLiteral("manage_selecting_") + suffix);
            // Leaves selection mode within each pass, so that the tablet pass enters it afresh.
            c->exitSelectionMode();
            testsupport::spinEvents(30);
            EXPECT_TRUE(shown(named<QWidget>(page, QStringLiteral("addWordsFab"))));
        }
        // Clears the whole stack, so that the dark pass gets a new page with a new controller.
        replaceAll(QStringLiteral("/blank"));
        testsupport::spinEvents(30);
    }
}

} // namespace

namespace {

/// The colour a card shows just inside its border, at the middle of its top edge.
QColor cardEdge(QWidget *card)
{
    // The middle of the edge keeps clear of the rounded corners, and row 1 lies within the border.
    // grab() renders the card by itself, so neighbours and a shadow drawn by another widget do not
    // colour the pixel.
    return card->grab().toImage().pixelColor(card->width() / 2, 1);
}

// A search card's selection (border, tint, check box) blends over 200 ms both ways, ending as a
// card built in that state.
TEST_F(CustomWordbookScreensTest, ASearchCardBlendsItsSelectionOverTwoHundredMilliseconds)
{
    // The cards share one empty word, so that they can differ in their selection and nothing else.
    auto word = std::make_shared<const RerororWord>(RerororWord{});
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    auto *card = new WordCard(word, false, {});
    // These two are built in the end states and never change. They supply the colours that the
    // blending card is measured against, so the test needs no fixed colour values.
    auto *selectedCard = new WordCard(word, true, {});
    auto *plainCard = new WordCard(word, false, {});
    column->addWidget(card);
    column->addWidget(selectedCard);
    column->addWidget(plainCard);
    host.resize(360, 400);
    host.show();
    testsupport::spinEvents(5);
    const QColor plain = cardEdge(plainCard);
    const QColor selected = cardEdge(selectedCard);
    ASSERT_NE(plain, selected);
    // Gives the blend's progress: 0 looks like the plain card, 1 like the selected one. The signed
    // channel differences are added up and divided by the full distance, so a card whose sum is
    // -0.15 on a way of -0.3 is at 0.5. Within this test the lambda hides the file's shown()
    // function.
    const auto shown = [&] {
        const auto sum = [](const QColor &a, const QColor &b) {
            return a.redF() - b.redF() + a.greenF() - b.greenF() + a.blueF() - b.blueF();
        };
        return sum(cardEdge(card), plain) / sum(selected, plain);
    };

    testsupport::SteppedAnimationClock animations;
    // Selecting comes first, so the second pass starts from a finished blend and checks the way
    // back.
    for (const bool to : { true, false }) {
        SCOPED_TRACE(to ? "selected" : "unselected");
        card->setSelected(to);
        // Halfway through the 200 ms. The wide range from 0.2 to 0.8 allows for an easing curve,
        // yet fails a card that jumps straight to its end or has not moved.
        animations.step(100);
        EXPECT_GT(shown(), 0.2);
        EXPECT_LT(shown(), 0.8);
        // Makes 220 ms in all, just past the end, so the colour must now match exactly.
        animations.step(120);
        EXPECT_EQ(cardEdge(card), to ? selected : plain);
    }
}

// A selected card casts a primary-tinted shadow; it comes in and goes with the selection's blend.
TEST_F(CustomWordbookScreensTest, ASelectedSearchCardsPrimaryShadowBlendsWithItsSelection)
{
    auto word = std::make_shared<const RerororWord>(RerororWord{});
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    // The shadow is drawn around the card, so the host needs free space on all sides for it.
    column->setContentsMargins(24, 24, 24, 24);
    auto *card = new WordCard(word, false, {});
    column->addWidget(card);
    host.resize(360, 200);
    host.show();
    testsupport::spinEvents(5);
    // The shadow is a widget of its own beside the card, which is why it is fetched through the
    // card and its geometry can be compared with the card's.
    ShadowUnder *shadow = ShadowUnder::of(card);
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->geometry().contains(card->geometry())) << "the shadow lies around the card";
    EXPECT_EQ(testsupport::shadowLook(shadow).strength, 0) << "a plain card casts no tinted shadow";

    testsupport::SteppedAnimationClock animations;
    card->setSelected(true);
    animations.step(100);
    // Kept for later: what counts as halfway depends on the full strength, which is known only
    // after the next step.
    const double halfway = testsupport::shadowLook(shadow).strength;
    animations.step(120);
    const testsupport::ShadowLook selected = testsupport::shadowLook(shadow);
    // Guards the two checks on the halfway value, which would mean little if the full strength
    // were close to nothing.
    EXPECT_GT(selected.strength, 0.05);
    EXPECT_TRUE(testsupport::sameHue(selected.colour, DesignTokens::primary())) << selected.colour.name().toStdString();
    EXPECT_GT(halfway, 0.2 * selected.strength);
    EXPECT_LT(halfway, 0.8 * selected.strength);

    card->setSelected(false);
    animations.step(100);
    // Still there after half the time, so the shadow fades out and is not cut off when the
    // selection ends.
    EXPECT_GT(testsupport::shadowLook(shadow).strength, 0);
    animations.step(120);
    // Back to exactly 0, the value it had before the card was first selected, so no trace of the
    // tint is left behind.
    EXPECT_EQ(testsupport::shadowLook(shadow).strength, 0);
}

} // namespace
