// Pages pushed without a route, and the sheets and dialogs pages show, follow a theme switch like
// the routes do: switched while open, each looks as when opened in the new theme.
#include "dialog_samples.h"
#include "game_samples.h"
#include "learning_run_samples.h"
#include "route_sweep.h"
#include "text_fit.h"
#include "theme_look.h"

#include "support/fake_server.h"
#include "support/frozen_animation_clock.h"

#include "config/api.h"
#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/icons.h"
#include "framework/clock.h"
#include "framework/modal_layer.h"
#include "global/services/font_size_service.h"
#include "modules/alphabet/alphabet_detail_page.h"
#include "modules/book_resources/widgets/book_resource_report_dialog.h"
#include "modules/check_in/check_in_content_page.h"
#include "modules/check_in/check_in_controller.h"
#include "modules/check_in/check_in_page.h"
#include "modules/check_in/widgets/activity_rules_dialog.h"
#include "modules/custom_wordbook/batch_search_results_page.h"
#include "modules/custom_wordbook/custom_wordbook_controller.h"
#include "modules/custom_wordbook/custom_wordbook_create_page.h"
#include "modules/custom_wordbook/word_search_page.h"
#include "modules/dictionary/controllers/dictionary_controller.h"
#include "modules/dictionary/dictionary_help_page.h"
#include "modules/dictionary/dictionary_history_page.h"
#include "modules/epub_reader/epub_reader_palette.h"
#include "modules/epub_reader/epub_reader_view_controller.h"
#include "modules/epub_reader/services/epub_note_service.h"
#include "modules/epub_reader/widgets/epub_book_info_bottom_sheet.h"
#include "modules/epub_reader/widgets/epub_notes_bottom_sheet.h"
#include "modules/epub_reader/widgets/epub_reader_help_bottom_sheet.h"
#include "modules/epub_reader/widgets/epub_reader_note_detail_sheet.h"
#include "modules/epub_reader/widgets/epub_reader_note_editor_dialog.h"
#include "modules/epub_reader/widgets/epub_reader_paper_page.h"
#include "modules/epub_reader/widgets/epub_reader_tool_sheets.h"
#include "modules/favorites/controllers/favorite_words_controller.h"
#include "modules/favorites/pages/favorite_category_management_page.h"
#include "modules/favorites/widgets/favorite_words_brainwash_dialog.h"
#include "modules/handwriting/widgets/handwriting_sheet.h"
#include "modules/listening_training/pages/listening_training_page.h"
#include "modules/listening_training/views/listening_summary_dialog.h"
#include "modules/login/email_login_page.h"
#include "modules/mine/delete/delete_account_flow_page.h"
#include "modules/mine/profile/profile_edit_controller.h"
#include "modules/mine/profile/views/copy_dialog.h"
#include "modules/mine/profile/views/gender_selection_sheet.h"
#include "modules/mine/views/agent_recruitment_dialog.h"
#include "modules/mine/widgets/custom_color_picker_dialog.h"
#include "modules/mine/widgets/simple_color_picker_dialog.h"
#include "modules/progressive_learning/progressive_exit_dialog.h"
#include "modules/radio/views/radio_legal_disclaimer_dialog.h"
#include "modules/radio/views/radio_sleep_timer_dialog.h"
#include "modules/reading/detail/reading_detail_controller.h"
#include "modules/reading/detail/widgets/intensive_exit_dialog.h"
#include "modules/reading/widgets/font_settings_dialog.h"
#include "modules/settings/about/developer_access_dialog.h"
#include "modules/settings/help/feedback/feedback_page.h"
#include "modules/settings/help/feedback/feedback_progress_page.h"
#include "modules/statistics/milestones/milestone_unlock_dialog.h"
#include "modules/statistics/views/day_detail_dialog.h"
#include "modules/text_check/widgets/text_check_cards.h"
#include "modules/translate/services/translate_api_service.h"
#include "modules/translate/translate_controller.h"
#include "modules/translate/widgets/translate_language_sheet.h"
#include "modules/vocabulary/my_vocabulary_page.h"
#include "modules/vocabulary/widgets/daily_learning_preview_page.h"
#include "modules/walkman/views/walkman_settings_bottom_sheet.h"
#include "modules/walkman/views/walkman_word_picker_bottom_sheet.h"
#include "modules/word_actions/pronunciation_recording_dialog.h"
#include "modules/word_games/pages/adventure/adventure_game_controller.h"
#include "modules/word_games/pages/adventure/adventure_game_page.h"
#include "modules/word_games/pages/adventure/widgets/game_entity_widget.h"
#include "modules/word_games/pages/crossword/crossword_game_controller.h"
#include "modules/word_games/pages/crossword/crossword_game_page.h"
#include "modules/word_games/pages/match_pairs_game_page.h"
#include "modules/word_games/pages/puzzle_game_page.h"
#include "modules/word_games/pages/word_chain_game_page.h"
#include "modules/word_games/pages/word_spot_game_page.h"
#include "modules/word_games/views/word_games_style.h"
#include "modules/word_games/word_games_fixture.h"
#include "modules/word_notes/word_note_edit_dialog.h"
#include "modules/wordbook_words/quick_review_page.h"
#include "modules/wordbook_words/wordbook_export_service.h"
#include "routes/feature_placeholder_page.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/dialogs/slash_word_dialog.h"
#include "widgets/epub_reader_color_picker_dialog.h"
#include "widgets/favorite_category_dialog.h"
#include "widgets/feedback/word_feedback_bottom_sheet.h"
#include "widgets/feedback/wordbook_feedback_bottom_sheet.h"
#include "widgets/glyph_icon.h"
#include "widgets/not_found_page.h"
#include "widgets/plain_ui.h"
#include "widgets/word_lookup/word_query_bottom_sheet_manager.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QSet>

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

using namespace gamesamples;
using namespace themelook;
using testsupport::spinEvents;
using testsupport::waitUntil;

namespace {

// The number runs through the id, the title and the word count, so each case gets a book of its
// own: 3 gives "wb-3" with 36 words.
CustomWordbook sampleWordbook(int n)
{
    CustomWordbook book;
    book.wordbookId = QStringLiteral("wb-%1").arg(n);
    book.title = QStringLiteral("旅行俄语 %1").arg(n);
    book.description = QStringLiteral("出门常用的词");
    book.wordCount = 12 * n;
    return book;
}

/// A page built the way a page with no theme code of its own is: every colour read from the
/// tokens once, when it is built, into its palette, its style sheets and the kit's painted parts.
QWidget *plantedPage()
{
    // The flag is read once and nothing below listens for a change, so after a switch this page
    // can look right only if something outside it recolours the palettes, style sheets and panels
    // it was built with.
    const bool dark = DesignTokens::isDark();
    auto *page = new QWidget;
    // A child widget doesn't paint its palette's Window colour unless this is set. It also makes
    // lookOf() record `fills`, without which colourDifferences() would not compare the background
    // when the other look doesn't fill either.
    page->setAutoFillBackground(true);
    QPalette back = page->palette();
    back.setColor(QPalette::Window, DesignTokens::pageBackground(dark));
    page->setPalette(back);
    auto *column = PlainUi::vbox(page, 12);
    column->setContentsMargins(16, 16, 16, 16);

    auto *title = new QLabel(QStringLiteral("我的词书"));
    QPalette ink = title->palette();
    ink.setColor(QPalette::WindowText, DesignTokens::mainText(dark));
    title->setPalette(ink);
    column->addWidget(title);

    auto *note = new QLabel(QStringLiteral("共 12 个单词"));
    // The divider is written as "#AARRGGBB" because the token carries an alpha. Plain name() gives
    // "#RRGGBB", which would turn the faint line into a solid one; the text and card colours are
    // written that way.
    note->setStyleSheet(QStringLiteral("QLabel { font-size: 14px; color: %1; background: %2; border: 1px solid %3; }")
                            .arg(DesignTokens::secondaryText(dark).name(), DesignTokens::cardColor(dark).name(),
                                DesignTokens::divider(dark).name(QColor::HexArgb)));
    column->addWidget(note);

    RoundedPanel *card = PlainUi::panel(DesignTokens::cardColor(dark), 12, QBoxLayout::LeftToRight,
        QMargins(12, 12, 12, 12), 8, DesignTokens::cardBorder(dark), 1);
    PlainUi::boxOf(card)->addWidget(new GlyphIcon(Icons::book, 20, DesignTokens::secondaryText(dark)));
    auto *word = new QLabel(QStringLiteral("книга"));
    word->setStyleSheet(QStringLiteral("color: %1;").arg(DesignTokens::mainText(dark).name()));
    PlainUi::boxOf(card)->addWidget(word, 1);
    column->addWidget(card);
    column->addStretch(1);
    return page;
}

/// The same built as a dialog's card.
QWidget *plantedDialog()
{
    QWidget *dialog = plantedPage();
    // The size is fixed so that the switched and the fresh dialog give pictures of the same size.
    // differingShare() counts two pictures of different sizes as wholly different (1.0).
    dialog->setFixedSize(300, 220);
    return dialog;
}

/// A page or sheet built over a controller of its own, which goes with it.
template <typename Shown, typename Controller> QWidget *withOwnController()
{
    // The controller must exist before the widget whose constructor takes it, and can be given its
    // parent only afterwards. As a child it is deleted by the QWidget base destructor, after the
    // destructor of `Shown` has run, so the widget may still use it while it is being torn down.
    // `Controller` must be a QObject that can be built without arguments.
    auto *controller = new Controller;
    auto *shown = new Shown(controller);
    controller->setParent(shown);
    return shown;
}

/// A book as the shelf keeps it, with every part the information sheet shows.
EpubBookModel shelfBook()
{
    // Each value is a constant, the import time included. A text that differed between two
    // openings would make colourDifferences() skip that widget, and its colours would go
    // unchecked.
    EpubBookModel book;
    book.id = QStringLiteral("book-1");
    book.title = QStringLiteral("Война и мир");
    book.author = QStringLiteral("Лев Толстой");
    book.language = QStringLiteral("ru");
    book.totalChapters = 12;
    book.fileSize = 734003;
    book.importTime = QDateTime(QDate(2026, 12, 18), QTime(9, 5));
    book.description = QStringLiteral("俄国文学的经典长篇小说。");
    book.subjects = { QStringLiteral("小说"), QStringLiteral("历史") };
    book.publisher = QStringLiteral("Азбука");
    return book;
}

/// A note of the reader's open book, as the notes sheet and the note detail show it.
EpubNoteModel sampleNote(const QString &bookId, int n)
{
    // `bookId` must be the id of the book that is open, since the notes belong to a book. The
    // number sets the id, the position and the age: note 2 is "note-2", starts at 20 and is two
    // days old by the app clock.
    EpubNoteModel note;
    note.id = QStringLiteral("note-%1").arg(n);
    note.bookId = bookId;
    note.selectedText = QStringLiteral("Ну, князь. Генуя и Лукка стали не больше как поместья.");
    note.noteContent = QStringLiteral("开头一句用的是法语和俄语混写。");
    note.startPosition = 10 * n;
    note.length = 8;
    note.createTime = fw::Clock::instance().now().addDays(-n);
    note.updateTime = note.createTime;
    // Note 1 has no colour and every other number has one, so a list of notes 1 and 2 shows both
    // kinds of row.
    note.colorValue = n == 1 ? std::nullopt : std::optional<qint64>(0xFF4CAF50);
    return note;
}

LearningDayRecordDto sampleDay()
{
    LearningDayRecordDto day;
    day.date = QStringLiteral("2026-12-18");
    day.wordCount = 36;
    day.durationMinutes = 25;
    day.hasLearned = true;
    return day;
}

ActivityInfo sampleActivity()
{
    // Fills the rules dialog with an activity. The "_loading" case of the same dialog passes
    // std::nullopt in its place.
    ActivityInfo info;
    info.activityName = QStringLiteral("21天打卡挑战");
    info.description = QStringLiteral("每天坚持学习");
    info.rulesLink = QStringLiteral("https://example.org/rules");
    info.dailyWordsRequired = 20;
    info.dailyTimesRequired = 15;
    return info;
}

/// One place a page or sheet is shown from: how the app builds it.
struct Shown {
    // Serves as the gtest parameter and the test's name, so it must be unique and made of letters,
    // digits and underscores. The part before the first underscore must be the name of the class
    // shown, because the class check counts that part as swept: "CheckInBaseDialog_detail" stands
    // for CheckInBaseDialog.
    const char *name;
    /// Pushed as a page (the builder) or presented in the window's modal layer (the content).
    std::function<QWidget *()> build;
    // Decides where openShown() looks for the result: the top content of the modal layer, or the
    // current page of the navigator. With `show` set this has to be true, since the page branch
    // calls `build`.
    bool sheet = false;
    /// After it opened: the content it shows once its data came (the offline sweep loads nothing).
    std::function<void()> fill = {};
    /// For a sheet the app shows through a call of its own: that call, instead of presenting `build`.
    std::function<void()> show = {};
    /// Its motion runs on the app clock for as long as it shows: the clock stands still, so both
    /// pictures are of the same moment.
    bool stillClock = false;
};

// The entries hold functions and no widgets, so listing the names for gtest builds nothing. A
// builder runs again for every opening and reads the theme of that moment, which is what makes the
// second opening a fresh one to compare with.
const QList<Shown> &everyShown()
{
    // Made on the first call and kept until the program ends, so the references shownNamed()
    // returns stay valid through a test.
    static const QList<Shown> shown{
        { "MyVocabularyPage", [] { return new MyVocabularyPage; }, false,
            [] {
                // With no controller in the container the page simply keeps what it opened with.
                // Otherwise the two books stand in for the data that a load would have brought.
                if (auto *c = fw::Container::instance().tryFind<CustomWordbookController>())
                    c->myCustomWordbooks.set({ sampleWordbook(1), sampleWordbook(2) });
            } },
        { "CustomWordbookCreatePage", [] { return new CustomWordbookCreatePage; } },
        { "CustomWordbookCreatePage_edit", [] { return new CustomWordbookCreatePage(sampleWordbook(3)); } },
        { "DictionaryHelpPage", [] { return new DictionaryHelpPage; } },
        { "WordSearchPage", [] { return new WordSearchPage(sampleWordbook(4)); } },
        { "BatchSearchResultsPage",
            [] {
                return new BatchSearchResultsPage(QStringLiteral("wb-5"), QStringLiteral("旅行俄语"),
                    { QStringLiteral("книга"), QStringLiteral("дом") });
            } },
        { "EmailLoginPage", [] { return new EmailLoginPage; } },
        { "CopyDialog", {}, true, {},
            [] { CopyDialog::present(QStringLiteral("邮箱"), QStringLiteral("alina@example.ru")); } },
        { "DeveloperAccessDialog", [] { return new DeveloperAccessDialog; }, true },
        { "RadioSleepTimerDialog", {}, true, {}, [] { RadioSleepTimerDialog::show(); } },
        { "RadioLegalDisclaimerDialog", {}, true, {}, [] { RadioLegalDisclaimerDialog::show(); } },
        { "SlashWordDialog", [] { return new SlashWordDialog(QStringLiteral("книга"), DesignTokens::isDark()); },
            true },
        { "ProgressiveExitDialog", [] { return new ProgressiveExitDialog(DesignTokens::isDark()); }, true },
        { "IntensiveExitDialog", [] { return new IntensiveExitDialog(DesignTokens::isDark()); }, true },
        { "SimpleColorPickerDialog", {}, true, {},
            [] { SimpleColorPickerDialog::open(QColor(0x6366F1), [](QColor) {}); } },
        { "ConfirmDialog",
            [] {
                ConfirmDialog::Options options;
                options.title = QStringLiteral("删除词书");
                options.message = QStringLiteral("删除后无法恢复");
                options.confirmText = QStringLiteral("删除");
                options.cancelText = QStringLiteral("取消");
                options.isDanger = true;
                // Read inside the builder, so the dialog opened after the switch is built dark,
                // while the one already open was told light and has to be recoloured.
                options.isDark = DesignTokens::isDark();
                return new ConfirmDialog(options);
            },
            true },
        { "FavoriteCategoryDialog",
            [] {
                FavoriteCategoryResponse one;
                one.id = 1;
                one.categoryName = QStringLiteral("默认");
                one.isDefault = true;
                return new FavoriteCategoryDialog({ one });
            },
            true },
        { "AlphabetDetailPage", [] { return new AlphabetDetailPage; } },
        { "FeedbackPage", [] { return new FeedbackPage; } },
        { "FeedbackProgressPage", [] { return new FeedbackProgressPage; } },
        { "NotFoundPage", [] { return new NotFoundPage(QStringLiteral("/nowhere")); } },
        { "QuickReviewPage", [] { return new QuickReviewPage; } },
        { "FeaturePlaceholderPage", [] { return new FeaturePlaceholderPage(QStringLiteral("语法")); } },
        // The games, each half-played: what a switch must keep is the game where it stands.
        // Eight cards: a board that fits the window, with no scroll bar to come and go.
        { "MatchPairsGamePage", [] { return smallGame<MatchPairsGamePage>(GameType::matchPairs, 4); }, false,
            [] {
                // One pair found, the other cards face down.
                auto *view = shownGame<MatchPairsGamePage, MatchPairsGamePage::_MatchPairsGameWidget>();
                if (!view)
                    return;
                // A copy of the cards, used to find the partner of card 0 whatever the deal. With
                // pair ids 5, 2, 5, 2 the search starts at 1, passes the 2 and stops at index 2.
                // The size check ends the loop before it reads past the last card.
                const QList<MatchPairsGamePage::_GameCard> cards = view->cards();
                int pair = 1;
                while (pair < cards.size() && cards[pair].pairId != cards[0].pairId)
                    ++pair;
                view->_handleCardTap(0);
                view->_handleCardTap(pair);
                // The taps take effect over time. Waiting for the border of both cards brings each
                // opening to the same moment before its look is taken; a picture taken halfway
                // would differ for reasons that have nothing to do with the theme.
                EXPECT_TRUE(waitUntil(
                    [&] { return view->cardLook(0).borderWidth == 2 && view->cardLook(pair).borderWidth == 2; }));
            } },
        { "PuzzleGamePage", [] { return smallGame<PuzzleGamePage>(GameType::puzzle); }, false,
            [] {
                // Two of the word's three tiles placed.
                if (auto *view = shownGame<PuzzleGamePage, PuzzleGamePage::_PuzzleGameWidget>()) {
                    view->_selectLetter(0);
                    view->_selectLetter(0);
                }
            } },
        { "WordChainGamePage", [] { return smallGame<WordChainGamePage>(GameType::wordChain); }, false,
            [] {
                // An answer half typed.
                if (auto *view = shownGame<WordChainGamePage, WordChainGamePage::_WordChainGameWidget>())
                    view->answerInput()->setText(QStringLiteral("до"));
            } },
        { "WordSpotGamePage", [] { return smallGame<WordSpotGamePage>(GameType::wordSpot); }, false,
            [] {
                // The first question answered, its pause standing.
                auto *view = shownGame<WordSpotGamePage, WordSpotGamePage::_WordSpotGameWidget>();
                if (!view || !view->currentQuestion())
                    return;
                // The row comes from the question itself, so the tap doesn't depend on which
                // question was dealt. It is kept in a constant because the wait below must look at
                // the same row.
                const int tapped = view->currentQuestion()->wrongIndices.first();
                view->_selectAnswer(tapped);
                EXPECT_TRUE(waitUntil([&] { return view->rowLook(tapped).borderWidth == 3; }));
            } },
        { "CrosswordGamePage",
            [] { return dealtGame<CrosswordGameController, CrosswordGamePage>(GameType::crossword, 7); }, false,
            [] {
                // The first word chosen and its first letter typed.
                auto *page = shownGamePage<CrosswordGamePage>(
                    [](CrosswordGamePage *p) { return !p->controller()->placedWords.isEmpty(); });
                if (!page)
                    return;
                CrosswordGameController *game = page->controller();
                // The word is chosen before the letter goes in, and the letter is the first of
                // that word's own answer, so both openings hold the same entry in the same place.
                game->selectWord(0);
                game->onInputChar(game->placedWords()[0].cleanWord().left(1));
            } },
        { "AdventureGamePage",
            [] { return dealtGame<AdventureGameController, AdventureGamePage>(GameType::adventure, 11); }, false,
            [] {
                // The first question answered right, the hero's strike on its way.
                auto *page = shownGamePage<AdventureGamePage>(
                    [](AdventureGamePage *p) { return p->controller()->currentWord().has_value(); });
                if (!page)
                    return;
                AdventureGameController *game = page->controller();
                // Read before the attack starts, so that the wait below looks at the option that
                // was answered even if the game changes its question meanwhile.
                const int right = game->correctIndex();
                // Started without being awaited: the look is wanted in the middle of the attack,
                // and waiting for the task would bring the game past it.
                fw::fireAndForget(game->attack(right), QStringLiteral("sweep"));
                auto *hero = page->findChild<GameEntityWidget *>(QStringLiteral("heroFigure"));
                // Both the answer's fill and the hero's scale must have arrived, so the picture
                // catches the strike at its full size. `hero` is tested inside the condition: a
                // missing figure ends as a failed expectation after the wait, not as a null
                // pointer read.
                EXPECT_TRUE(waitUntil([&] {
                    return page->optionLook(right).fill == WordGamesStyle::green() && hero
                        && hero->scale() == GameEntityWidget::attackScale;
                }));
            } },
        // The question every game asks before it is left, a card of the games' own.
        { "GameExitDialog", {}, true, {},
            [] {
                // The theme goes in as a parameter, not as a capture. A coroutine keeps its
                // parameters in its own frame, while captures live in the lambda object, a
                // temporary that is gone once this statement ends, though the question stays open
                // much longer.
                fw::fireAndForget(
                    [](bool dark) -> QCoro::Task<> {
                        // confirmGameExit() gives a Task<bool>, and this wrapper turns it into the
                        // Task<> passed on here. The answer is dropped, as the sweep closes the
                        // question without choosing.
                        QCoro::Task<bool> asking = confirmGameExit(dark);
                        co_await std::move(asking);
                    }(DesignTokens::isDark()),
                    QStringLiteral("sweep"));
            } },
        { "FavoriteCategoryManagementPage", [] { return new FavoriteCategoryManagementPage; } },
        { "WordbookExportSuccessDialog",
            [] { return new WordbookExportSuccessDialog(12, 3, QStringLiteral("/tmp/旅行俄语.zip")); }, true },
        { "CustomColorPickerDialog", {}, true, {}, [] { CustomColorPickerDialog::open(); } },
        { "WordNoteEditDialog",
            [] { return new WordNoteEditDialog(QStringLiteral("w-1"), QStringLiteral("книга"), std::nullopt); }, true },
        { "HandwritingSheet", {}, true, {},
            [] {
                auto *sheet = new HandwritingSheet(QStringLiteral("选择墨水颜色"), 32, true, 18);
                sheet->content()->addWidget(new QLabel(QStringLiteral("黑色")));
                HandwritingSheet::present(sheet, QStringLiteral("sweep"));
            } },
        { "ListeningSummaryDialog", {}, true, {},
            [] {
                fw::fireAndForget(
                    [](QStringList lines) -> QCoro::Task<> { co_await ListeningSummaryDialog::show(lines); }(
                                              { QStringLiteral("正确 8 个"), QStringLiteral("错误 2 个") }),
                    QStringLiteral("sweep"));
            } },
        { "WordbookExportPreviewDialog", [] { return new WordbookExportPreviewDialog({}, QStringLiteral("旅行俄语")); },
            true },
        { "PronunciationRecordingDialog",
            [] { return new PronunciationRecordingDialog(DesignTokens::isDark(), QStringLiteral("книга")); }, true },
        { "WordbookFeedbackBottomSheet", {}, true, {}, [] { WordbookFeedbackBottomSheet::show(); } },
        { "BookResourceReportDialog",
            [] {
                BookResourceResponse resource;
                resource.objectId = QStringLiteral("b-1");
                resource.title = QStringLiteral("俄语读本");
                return new BookResourceReportDialog(resource);
            },
            true },
        { "EpubReaderColorPickerDialog", {}, true, {},
            [] { EpubReaderColorPickerDialog::show(QColor(0x6366F1), [](QColor) {}); } },
        { "AgentRecruitmentDialog", [] { return AgentRecruitmentDialog::build(DesignTokens::isDark()); }, true },
        { "MilestoneUnlockDialog",
            [] {
                LearningMilestone milestone;
                milestone.id = QStringLiteral("days-7");
                milestone.threshold = 7;
                milestone.title = QStringLiteral("坚持一周");
                milestone.description = QStringLiteral("连续学习 7 天");
                milestone.iconName = QStringLiteral("local_fire_department");
                milestone.primaryColor = 0xFFF97316;
                milestone.secondaryColor = 0xFFFB923C;
                return new MilestoneUnlockDialog(milestone);
            },
            true },
        { "WordFeedbackBottomSheet", {}, true, {},
            [] {
                WordFeedbackBottomSheet::show(
                    QStringLiteral("книга"), std::nullopt, QStringLiteral("书"), QStringLiteral("ˈknʲiɡə"), {});
            } },
        { "WalkmanSettingsBottomSheet", [] { return new WalkmanSettingsBottomSheet; }, true },
        { "DictionaryHistoryPage",
            [] {
                // The dictionary page's controller, which the history page reads.
                fw::Container &container = fw::Container::instance();
                // The builder runs for each opening in a test. The controller is put in the
                // container only when none is there, so a second opening reads the one the first
                // left behind.
                if (!container.tryFind<DictionaryController>())
                    container.put<DictionaryController>(std::make_unique<DictionaryController>());
                return new DictionaryHistoryPage;
            } },
        { "CheckInIntroPage", [] { return withOwnController<CheckInIntroPage, CheckInController>(); } },
        { "CheckInContentPage", [] { return withOwnController<CheckInContentPage, CheckInController>(); }, false,
            [] {
                // A month with a day of each kind, so the calendar's cells are part of the look.
                auto *controller = fw::Navigator::instance().currentPage()->findChild<CheckInController *>();
                // ADD_FAILURE marks the test as failed but doesn't stop it, so the return is
                // needed to keep the lines below off a null controller.
                if (!controller) {
                    ADD_FAILURE() << "the check-in page has no controller";
                    return;
                }
                const QDate first = controller->currentMonth();
                QList<CalendarDay> days;
                const CheckInDayStatus kinds[] = { CheckInDayStatus::checked, CheckInDayStatus::missed,
                    CheckInDayStatus::available, CheckInDayStatus::past, CheckInDayStatus::future };
                // The bound must match the length of `kinds`. The days follow one another from the
                // date the controller gives: from 1 December 2026 they would be "2026-12-01"
                // (checked) to "2026-12-05" (future).
                for (int i = 0; i < 5; ++i) {
                    CalendarDay day;
                    day.date = first.addDays(i).toString(QStringLiteral("yyyy-MM-dd"));
                    day.status = kinds[i];
                    days << day;
                }
                controller->calendarDays.set(days);
            } },
        { "GenderSelectionSheet", [] { return withOwnController<GenderSelectionSheet, ProfileEditController>(); },
            true },
        { "FontSettingsSheet",
            [] {
                // Ownership as in withOwnController(), written out because this controller's
                // constructor takes arguments and the template calls one without any.
                auto *controller = new ReadingDetailController(QStringLiteral("1"), {});
                auto *sheet = new FontSettingsSheet(controller);
                controller->setParent(sheet);
                return sheet;
            },
            true },
        { "ListeningTrainingPage", [] { return new ListeningTrainingPage; } },
        { "FavoriteWordsBrainwashDialog",
            [] { return withOwnController<FavoriteWordsBrainwashDialog, FavoriteWordsController>(); }, true },
        { "TranslateLanguageSheet", {}, true, {},
            [] {
                fw::Container &container = fw::Container::instance();
                // Put in place before the controller is made. A service left in the container by
                // an earlier opening is used again.
                container.putOrFind<TranslateApiService>(
                    [] { return std::make_unique<TranslateApiService>(HttpUtils::instance()); });
                auto *controller = new TranslateController;
                // present() takes the controller by reference and leaves its ownership here. If a
                // sheet comes back, the controller becomes its child and goes with it; if none
                // does, it is deleted at once, or nothing would own it.
                if (TranslateLanguageSheet *sheet = TranslateLanguageSheet::present(*controller, true))
                    controller->setParent(sheet);
                else
                    delete controller;
            } },
        { "DailyLearningPreviewPage",
            [] {
                // The word doubles as the id, which keeps the three ids apart though the
                // translation is the same for all.
                QList<TodayWordDto> words;
                for (const QString &word : { QStringLiteral("дом"), QStringLiteral("кот"), QStringLiteral("окно") }) {
                    TodayWordDto dto;
                    dto.id = word;
                    dto.word = word;
                    dto.translation = QStringLiteral("房子");
                    words << dto;
                }
                return new DailyLearningPreviewPage(words, [] {});
            } },
        { "WalkmanWordPickerBottomSheet", [] { return new WalkmanWordPickerBottomSheet; }, true },
        { "QuestionPage", [] { return runsamples::traditionalStage<QuestionPage>(false); } },
        { "ResultPage", [] { return runsamples::traditionalStage<ResultPage>(true); } },
        { "QuickReviewPage_words",
            [] {
                runsamples::quickReviewController();
                return new QuickReviewPage;
            },
            false, &runsamples::quickReviewWords },
        { "FollowReadingDialog", {}, true, {}, &runsamples::showFollowReading },
        { "ErrorAnswerBottomSheet", {}, true, {}, &runsamples::showErrorAnswer },
        { "BrainwashSettingsDialog", &runsamples::brainwashSettings, true },
        { "BrainwashWordSelectorSheet", {}, true, {}, &runsamples::showBrainwashWordSelector },
        { "CheckInBaseDialog_detail",
            [] { return CheckInDialogHandler::buildCheckInDetail(dialogsamples::checkedDay(), std::nullopt); }, true },
        { "CheckInBaseDialog_makeUp", &dialogsamples::makeUpOptions, true },
        { "CheckInBaseDialog_invite",
            [] {
                return CheckInDialogHandler::buildInviteDialog(QStringLiteral("MK7Q2P"), QStringLiteral("2026-12-31"));
            },
            true },
        { "DancingBearDialog", {}, true, {}, &DancingBearEasterEgg::show, true },
        { "MarketingPosterDialog", &dialogsamples::marketingPoster, true, &dialogsamples::posterGrown },
        { "SherpaDownloadDialog", {}, true, {}, &dialogsamples::showSherpaVariantPrompt },
        { "BookResourceDetailPage",
            [] { return BookResourceDetailPage::withResource(dialogsamples::sampleBookResource()); } },
        { "WebViewPage",
            [] {
                return new WebViewPage(
                    QStringLiteral("https://web.zorvik.example/xy/ysxy.html"), QStringLiteral("隐私保护政策"));
            } },
        { "AnnualReportWebViewPage", &dialogsamples::annualReportLoading },
        { "WebLoadingOverlay", &dialogsamples::webLoadingFrame },
        { "PlantedPage", &plantedPage },
        { "PlantedDialog", &plantedDialog, true },
        { "ActivityRulesDialog", [] { return new ActivityRulesDialog(sampleActivity()); }, true },
        { "ActivityRulesDialog_loading", [] { return new ActivityRulesDialog(std::nullopt); }, true },
        { "TaskDataExplanationDialog", [] { return new TaskDataExplanationDialog(TaskDataType::wordCount); }, true },
        { "DayDetailDialog", {}, true, {}, [] { DayDetailDialog::open(sampleDay()); } },
        { "WordQueryBottomSheet", {}, true, {},
            [] { WordQueryBottomSheetManager::instance().openWordQueryBottomSheet(QStringLiteral("книга")); } },
        // The shelf's two sheets, opened with no book open.
        { "EpubReaderHelpBottomSheet", {}, true, {}, [] { EpubReaderHelpBottomSheet::show(); } },
        { "EpubBookInfoBottomSheet", {}, true, {}, [] { EpubBookInfoBottomSheet::show(shelfBook()); } },
    };
    return shown;
}

// gtest calls this while it registers the parameterised tests, before any fixture exists, so it
// must do without the app, a window or the container. The names are copied into std::string and
// keep the order of the list.
std::vector<std::string> shownNames()
{
    std::vector<std::string> out;
    for (const Shown &s : everyShown())
        out.push_back(s.name);
    return out;
}

// Takes the first entry whose name matches exactly. An unknown name gives an entry with neither
// `build` nor `show`, for which openShown() returns null, so a misspelled name ends in a "did not
// open" failure and not in a crash.
const Shown &shownNamed(const std::string &name)
{
    for (const Shown &s : everyShown())
        if (name == s.name)
            return s;
    // Static, because a reference to it is returned.
    static const Shown none{ "", {} };
    return none;
}

/// A sheet or view the reader shows over its open book.
struct OverBook {
    // Follows the same rules as Shown::name. An empty name marks "no such case": openOverBook()
    // tests the first character before it opens the book.
    const char *name;
    /// Opens it over the reader (none: the reader itself is the view).
    std::function<void(EpubReaderViewController &)> open;
    /// The reader in its page-turn view, where each page is framed as paper.
    bool pageFlip = false;
    /// Once it opened: it shows what it loaded, not its loading state.
    std::function<bool(QWidget *)> settled = {};
    /// What the server answers the sheet.
    std::function<void(testsupport::FakeServer &)> answers = {};
};

// Puts `data` into the envelope the server's answers come in. It must be valid JSON itself, as it
// is inserted unquoted: `[1]` gives {"success":true,"code":2000,"message":"ok","data":[1]}. The
// brace added at the end closes the object the literal opens.
QByteArray answered(const QByteArray &data)
{
    return QByteArrayLiteral(R"({"success":true,"code":2000,"message":"ok","data":)") + data + '}';
}

// At namespace scope, so lambdas without captures can use it, and so can a coroutine that is still
// running after the lambda that started it has returned.
const QString kPassage = QStringLiteral("Ну, князь. Генуя и Лукка стали не больше как поместья.");

const QList<OverBook> &everyOverBook()
{
    static const QList<OverBook> shown{
        { "EpubNotesBottomSheet",
            [](EpubReaderViewController &reader) {
                // runTask() finishes each save before the drawer opens, so the drawer finds two
                // notes to list and `settled` can come true. The ids are the same at every
                // opening, and the notes carry the id of the reader's open book, not a fixed one.
                EpubNoteService notes;
                for (int n : { 1, 2 })
                    testsupport::runTask(notes.saveNote(sampleNote(reader.book().id, n)));
                reader.openNotesDrawer();
            },
            false,
            [](QWidget *shown) {
                // The cast gives null for a null widget and for any other class, so the condition
                // stays false and the wait goes on until the right sheet is on top.
                auto *sheet = qobject_cast<EpubNotesBottomSheet *>(shown);
                return sheet && sheet->bodyState() == EpubNotesBottomSheet::BodyState::list;
            } },
        { "EpubReaderNoteDetailSheet",
            [](EpubReaderViewController &reader) {
                // Note 2, because sampleNote() gives note 1 no colour.
                EpubReaderNoteDetailSheet::show(sampleNote(reader.book().id, 2));
            } },
        { "EpubReaderNoteEditorDialog",
            [](EpubReaderViewController &) {
                // Not awaited: the sweep needs the dialog open, and the task is about the dialog's
                // outcome. The lambda captures nothing, so its coroutine doesn't depend on the
                // lambda object outliving this statement.
                fw::fireAndForget([]() -> QCoro::Task<> { co_await EpubReaderNoteEditorDialog::show(kPassage); }(),
                    QStringLiteral("sweep"));
            } },
        { "EpubReaderTranslateBottomSheet",
            [](EpubReaderViewController &reader) { reader.openTranslateDrawer(kPassage); }, false,
            [](QWidget *shown) {
                // The sheet counts as settled once a translation is in it. An empty result goes on
                // waiting, so an answer the sheet can't read shows as a case that did not open
                // within the time limit.
                auto *sheet = qobject_cast<EpubReaderTranslateBottomSheet *>(shown);
                return sheet && !sheet->resultText().isEmpty();
            },
            [](testsupport::FakeServer &server) {
                // The two raw strings are joined by the compiler into one object, which answered()
                // then wraps. The answer is the same for both openings, so the texts match and the
                // colours get compared.
                server.on("POST", QStringLiteral("/api/ai/translate"),
                    testsupport::Response::json(
                        answered(R"({"translatedText":"好吧，公爵。热那亚和卢卡不过是庄园而已。","fromCache":true,)"
                                 R"("sourceLanguage":"ru","targetLanguage":"zh"})")));
            } },
        { "EpubReaderTextCheckBottomSheet",
            [](EpubReaderViewController &reader) { reader.openTextCheckDrawer(kPassage); }, false,
            [](QWidget *shown) {
                auto *sheet = qobject_cast<EpubReaderTextCheckBottomSheet *>(shown);
                return sheet && sheet->cards()->hasResult();
            },
            [](testsupport::FakeServer &server) {
                // One grammar error, no spelling error and one suggestion: enough for the cards to
                // have a result, with one of the two error lists empty.
                server.on("POST", QStringLiteral("/api/text-check/check"),
                    testsupport::Response::json(answered(
                        R"({"overallScore":86,"grammarScore":80,"spellingScore":95,"grammarErrors":[{"errorText":)"
                        R"("поместья","correction":"поместьями","description":"Падеж","errorType":"grammar"}],)"
                        R"("spellingErrors":[],"overallComment":"Хорошо","correctedText":"Ну, князь.",)"
                        R"("suggestions":["Читайте больше"]})")));
            } },
        { "EpubReaderTtsBottomSheet", [](EpubReaderViewController &) { EpubReaderTtsBottomSheet::show(kPassage); } },
        { "EpubBookInfoBottomSheet_reader", [](EpubReaderViewController &reader) { reader.openBookInfo(); } },
        // The shelf's help, the same sheet over a book.
        { "EpubReaderHelpBottomSheet_overBook", [](EpubReaderViewController &) { EpubReaderHelpBottomSheet::show(); } },
        { "EpubReaderSettingsPanel", [](EpubReaderViewController &reader) { reader.openSettingsSheet(); } },
        // Over a night page the panel is dark in either theme.
        { "EpubReaderSettingsPanel_nightPage",
            [](EpubReaderViewController &reader) {
                // Set before the panel opens, and again at every opening, so the fresh panel
                // doesn't depend on the reader having kept the colour of the last one.
                reader.backgroundColor.set(QColor::fromRgba(EpubReaderPalette::night));
                reader.openSettingsSheet();
            } },
        { "EpubReaderPaperPage", {}, true },
    };
    return shown;
}

std::vector<std::string> overBookNames()
{
    std::vector<std::string> out;
    for (const OverBook &s : everyOverBook())
        out.push_back(s.name);
    return out;
}

/// The sheets among them (the page-turn view's texts follow the reader's own text size).
std::vector<std::string> overBookSheetNames()
{
    std::vector<std::string> out;
    // An empty std::function tests false. That is how EpubReaderPaperPage, the entry with no
    // `open`, is left out.
    for (const OverBook &s : everyOverBook())
        if (s.open)
            out.push_back(s.name);
    return out;
}

const OverBook &overBookNamed(const std::string &name)
{
    for (const OverBook &s : everyOverBook())
        if (name == s.name)
            return s;
    // The empty name makes openOverBook() return null without opening the reader.
    static const OverBook none{ "", {} };
    return none;
}

} // namespace

// Opens a page or sheet, takes its look and compares looks. A test opens in one theme, switches,
// takes the look, closes and opens again. open() and expectSame() read GetParam(), which exists in
// TEST_P bodies alone; the TEST_F cases go through openShown() and openOverBook() with a name or
// an entry.
class UnroutedThemeSweepTest : public RouteSweepFixture {
protected:
    /// Opens the case on the base page; the page or sheet content, or null.
    QWidget *open() { return openShown(GetParam()); }

    QWidget *openShown(const std::string &name) { return openShown(shownNamed(name)); }

    // Expects the modal layer to be empty at the start, which close() leaves behind. Returns the
    // widget that is really showing, or null if nothing came up in three seconds, so callers check
    // the result before they use it.
    QWidget *openShown(const Shown &s)
    {
        if (!s.build && !s.show)
            return nullptr;
        if (s.sheet) {
            fw::ModalLayer *layer = app->window()->modalLayer();
            QWidget *content = nullptr;
            if (s.show) {
                s.show();
                // The app's own call returns no widget, so whatever the layer then has on top is
                // taken as the content. If an earlier sheet were still open, this would be true at
                // once and the wrong widget would be picked.
                if (!waitUntil([&] { return layer->hasOpen(); }, 3000))
                    return nullptr;
                content = layer->topContent();
            } else {
                content = s.build();
                // Started without waiting for the task, because the sheet has to stay open while
                // the test looks at it.
                fw::fireAndForget(layer->present(content), QStringLiteral("sweep"));
            }
            // Already true on the `show` path, where the content was read from the layer. On the
            // other path this is the wait for present() to put the built widget up.
            if (!waitUntil([&] { return layer->topContent() == content; }, 3000))
                return nullptr;
            spinEvents(40);
            if (s.fill)
                s.fill();
            spinEvents(40);
            // Checked again after `fill` and the events it set off: if another sheet has come on
            // top or this one has closed, the case counts as not opened and no look is taken of a
            // widget that isn't on top.
            return layer->topContent() == content ? content : nullptr;
        }
        // The push is done when the stack is exactly one deeper than before: from the base page
        // alone, 1 becomes 2. The depth must be read before nav().to() is called.
        const int depth = int(nav().stackNames().size());
        // A copy, so that the route's builder owns its function and doesn't depend on how long `s`
        // lives.
        auto builder = s.build;
        fw::fireAndForget(nav().to([builder](const fw::RouteContext &) { return builder(); }), QStringLiteral("sweep"));
        if (!waitUntil([&] { return int(nav().stackNames().size()) == depth + 1; }, 3000))
            return nullptr;
        spinEvents(80);
        // Runs once the page is on the stack, because a `fill` may look its page up through the
        // navigator, as the check-in calendar's does.
        if (s.fill)
            s.fill();
        spinEvents(40);
        return nav().currentPage();
    }

    /// The reader open at the sweep's book, its pages laid out; its controller, or null.
    EpubReaderViewController *openBook(bool pageFlip)
    {
        if (!openRoute(Routes::epubReaderView))
            return nullptr;
        // Looked up after the route has opened, since it is the open reader's controller that is
        // wanted. The pages are empty until the text has been laid out, so the wait for them is
        // also the wait for the layout.
        auto *reader = fw::Container::instance().tryFind<EpubReaderViewController>();
        if (!reader || !waitUntil([&] { return !reader->pages.isEmpty(); }, 5000))
            return nullptr;
        if (pageFlip) {
            reader->isPageFlip.set(true);
            // Setting the flag only asks for the other view. The paper pages appear later, and a
            // look taken before them would show the view being left.
            if (!waitUntil([] { return nav().currentPage()->findChild<EpubReaderPaperPage *>() != nullptr; }, 5000))
                return nullptr;
        }
        spinEvents(40);
        return reader;
    }

    /// Opens the case over the reader's book; the sheet's content, the reader page for a view of
    /// its own, or null.
    QWidget *openOverBook(const std::string &name)
    {
        const OverBook &s = overBookNamed(name);
        // The book is opened even for a case that shows the reader itself. A null reader covers
        // both an unknown name and a book that didn't open.
        EpubReaderViewController *reader = s.name[0] ? openBook(s.pageFlip) : nullptr;
        if (!reader)
            return nullptr;
        if (!s.open)
            return nav().currentPage();
        if (s.answers) {
            // The server is started by the first opening that needs it, and later openings in the
            // test add their answers to the same one. The answers must be in place before `open`,
            // since the sheet may send its request as soon as it shows.
            if (!server)
                useFakeServer();
            s.answers(*server);
        }
        fw::ModalLayer *layer = app->window()->modalLayer();
        s.open(*reader);
        // hasOpen() is tested first, so `settled` is asked about the content of an open layer.
        // Cases without `settled` are ready as soon as the layer is open.
        if (!waitUntil([&] { return layer->hasOpen() && (!s.settled || s.settled(layer->topContent())); }, 5000))
            return nullptr;
        spinEvents(40);
        return layer->topContent();
    }

    // Brings the app back to the base page, whichever kind of case was open. It returns void
    // because ASSERT_TRUE leaves the function with a plain return; a failure in here ends this
    // helper and not the test that called it.
    void close()
    {
        app->window()->modalLayer()->dismissAll();
        spinEvents(10);
        // QPointer turns null when the page is deleted. Waiting for that keeps the old page and
        // its controller from being found when the next one is opened. It has to be taken before
        // back(), while the page is still the current one.
        QPointer<QWidget> page = nav().currentPage();
        // After a sheet over the base page the stack holds one name and there is nothing to leave.
        // A pushed page or the reader makes it two.
        if (nav().stackNames().size() > 1) {
            nav().back();
            ASSERT_TRUE(waitUntil([&] { return page.isNull(); }));
        }
    }

    // The event loop runs first, so that restyling and repaints which the switch put off are part
    // of the look. The result holds values and a picture but no pointer to a widget, so it can be
    // compared after the page has been closed.
    PageLook settled(QWidget *w)
    {
        spinEvents(40);
        return lookOf(w);
    }

    // Two checks that complement each other: colours, fills and sheets widget by widget, and the
    // picture, which also shows what is painted by hand. The page that lived through the switch
    // goes first and the one opened in the theme second, as the messages name them in that order.
    void expectSame(const PageLook &switched, const PageLook &fresh, const char *what)
    {
        SCOPED_TRACE(what);
        const QStringList differences = colourDifferences(switched, fresh);
        EXPECT_TRUE(differences.isEmpty()) << differences.size() << " differences, first:\n"
                                           << differences.mid(0, 6).join(QLatin1Char('\n')).toStdString();
        const double share = differingShare(switched.picture, fresh.picture);
        // The share must stay below 0.004: in a picture of 400 by 800, which has 320000 pixels,
        // fewer than 1280 may differ clearly. The sizes are printed because two pictures of
        // different sizes give a share of 1.0 whatever their colours.
        EXPECT_LT(share, kPictureTolerance)
            << "pixels differing: " << share << " (" << switched.picture.width() << "x" << switched.picture.height()
            << " switched, " << fresh.picture.width() << "x" << fresh.picture.height() << " opened fresh)";
        // Pictures are written for a failed comparison alone. They are named after the parameter,
        // which is why this function belongs in parameterised tests.
        if (!differences.isEmpty() || share >= kPictureTolerance) {
            const QString dir = testenv::artefactDir(QStringLiteral("theme_sweep"));
            const QString base = QString::fromStdString(GetParam());
            testenv::savePng(switched.picture, QDir(dir).filePath(base + QStringLiteral("_switched.png")));
            testenv::savePng(fresh.picture, QDir(dir).filePath(base + QStringLiteral("_fresh.png")));
        }
    }
};

TEST_P(UnroutedThemeSweepTest, FollowsASwitchAtOnce)
{
    setDark(false);
    startSignedIn();
    // The clock, if the case asks for it, is set up before the first opening and lives to the end
    // of the test, so that all the looks are taken at one and the same moment. It starts from the
    // present time, which keeps the dates on the page as they would be.
    std::optional<fw::ScopedManualClock> still;
    if (shownNamed(GetParam()).stillClock)
        still.emplace(fw::Clock::instance().nowMs());
    QWidget *shown = open();
    ASSERT_NE(shown, nullptr) << GetParam() << " did not open";
    // Taken before the first switch. It is the measure for the way back at the end, so no third
    // opening is needed.
    const PageLook freshLight = settled(shown);

    setDark(true);
    // The look has to be taken before close(), which destroys the widget; `shown` is then assigned
    // again before it is next used.
    const PageLook switchedDark = settled(shown);
    close();
    shown = open();
    ASSERT_NE(shown, nullptr);
    expectSame(switchedDark, settled(shown), "light switched to dark");

    setDark(false);
    // The page opened in the dark is the one switched here, so both ways are tested with two
    // openings, and each time on a page that was built in the other theme.
    expectSame(settled(shown), freshLight, "dark switched to light");
}

// The parameter is used as the test's name as it stands, so a single case can be picked by it, for
// example EveryPageAndSheet/UnroutedThemeSweepTest.FollowsASwitchAtOnce/CopyDialog.
INSTANTIATE_TEST_SUITE_P(EveryPageAndSheet, UnroutedThemeSweepTest, ::testing::ValuesIn(shownNames()),
    [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

// The sheets the reader shows over an open book follow the app's theme, and the page-turn view's
// paper the reader's own colours: switched while shown, each looks as when opened in the new theme.
class OverAnOpenBookThemeSweepTest : public UnroutedThemeSweepTest { };

TEST_P(OverAnOpenBookThemeSweepTest, FollowsASwitchAtOnce)
{
    setDark(false);
    startSignedIn();
    QWidget *shown = openOverBook(GetParam());
    ASSERT_NE(shown, nullptr) << GetParam() << " did not open";
    const PageLook freshLight = settled(shown);

    setDark(true);
    const PageLook switchedDark = settled(shown);
    // Closes the sheet and then leaves the reader too, so the next openOverBook() opens the book
    // anew, and the case saves its notes or sets its server answers again.
    close();
    shown = openOverBook(GetParam());
    ASSERT_NE(shown, nullptr);
    expectSame(switchedDark, settled(shown), "light switched to dark");

    setDark(false);
    expectSame(settled(shown), freshLight, "dark switched to light");
}

INSTANTIATE_TEST_SUITE_P(ReaderSheets, OverAnOpenBookThemeSweepTest, ::testing::ValuesIn(overBookNames()),
    [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

namespace {

/// Every page, sheet and dialog class the app declares, listed by the build from its headers.
const QStringList &declaredClasses()
{
    // Filled once, on the first call. The included list must consist of string literals with
    // commas between them, and the names must come without a namespace, as addClassesOf() cuts
    // namespaces off before the two are compared.
    static const QStringList names = [] {
        static const char *const all[] = {
#include "shown_classes.inc"
        };
        QStringList out;
        for (const char *name : all)
            out << QString::fromLatin1(name);
        return out;
    }();
    return names;
}

// Classes no sweep opens yet. The list only shrinks: a class swept since fails the check until
// it is taken off, and a new class fails it until a sweep opens it.
const QStringList notYetSwept{
    // Drawn into an exported PDF, never shown.
    "WordbookPdfWordsPage",
    "WordbookTitlePage",
};

// Turns a typeid name of the Itanium C++ ABI (GCC, Clang) into the bare class name: what demangles
// to "MatchPairsGamePage::_MatchPairsGameWidget" comes back as "_MatchPairsGameWidget".
QString demangled(const char *name)
{
    int status = 0;
    // With null for the buffer, the function allocates the result with malloc, so it has to be
    // released with free and not delete. On failure it returns null with a status other than 0;
    // the name is then used as it came, and free(nullptr) does nothing.
    char *plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    QString out = QString::fromLatin1(status == 0 && plain ? plain : name);
    std::free(plain);
    return out.section(QLatin1String("::"), -1);
}

/// The classes `top` and everything under it are made of, bases included.
void addClassesOf(QWidget *top, QSet<QString> &into)
{
    // Null is accepted, so callers can pass on what openRoute() or topContent() gave them without
    // a check.
    if (!top)
        return;
    // findChildren() doesn't include the widget it is called on, hence the prepend.
    QList<QWidget *> all = top->findChildren<QWidget *>();
    all.prepend(top);
    for (QWidget *w : all) {
        // Two sources are needed. typeid gives the real class even when it has no Q_OBJECT, for
        // which className() would name its nearest base with one; the meta-object chain adds the
        // bases. A Foo made from QDialog without the macro adds Foo here and QDialog, QWidget and
        // QObject below.
        into.insert(demangled(typeid(*w).name()));
        for (const QMetaObject *meta = w->metaObject(); meta; meta = meta->superClass())
            into.insert(QString::fromLatin1(meta->className()).section(QLatin1String("::"), -1));
    }
}

} // namespace

// A page, sheet or dialog class the app declares is opened by one of the sweeps: a route of the
// table, or a place above. The list of classes comes from the build, so none is left out by
// being new.
TEST_F(UnroutedThemeSweepTest, EveryPageSheetAndDialogClassIsSwept)
{
    setDark(false);
    startSignedIn();
    QSet<QString> reached;
    for (const std::string &route : routesweep::routeNames()) {
        SCOPED_TRACE(route);
        // A route that yields no page adds nothing and fails nothing here; its class then turns up
        // in `leftOut`, unless another opening reached it.
        addClassesOf(openRoute(QString::fromStdString(route)), reached);
        // A route may put a sheet up as it opens. That one is counted too, and dismissed before
        // the route is closed, so it isn't still on top when the next route opens.
        addClassesOf(app->window()->modalLayer()->topContent(), reached);
        app->window()->modalLayer()->dismissAll();
        spinEvents(10);
        closeRoute();
    }
    for (const std::string &name : shownNames()) {
        SCOPED_TRACE(name);
        // A class that only shows a kit card (no widget of its own) is known by the case's name.
        if (QWidget *shown = openShown(name)) {
            addClassesOf(shown, reached);
            // Counted only if the case really opened, so the name alone doesn't hide a sheet that
            // fails to show. "QuickReviewPage_words" counts as QuickReviewPage.
            reached.insert(QString::fromStdString(name).section(QLatin1Char('_'), 0, 0));
        }
        // Called even when nothing was returned, as a case that timed out may still have left a
        // page or a sheet behind.
        close();
    }
    for (const std::string &name : overBookNames()) {
        SCOPED_TRACE(name);
        if (QWidget *shown = openOverBook(name)) {
            addClassesOf(shown, reached);
            reached.insert(QString::fromStdString(name).section(QLatin1Char('_'), 0, 0));
        }
        close();
    }
    // Guards against an empty or cut-off list from the build, with which both loops below would
    // find nothing and the test would pass without checking anything.
    ASSERT_GT(declaredClasses().size(), 100);
    QStringList leftOut;
    QStringList sweptSince;
    for (const QString &name : declaredClasses()) {
        const bool swept = reached.contains(name);
        // A class is in order when exactly one of the two holds: it was reached, or it is on the
        // list. Neither puts it in `leftOut`, both put it in `sweptSince`.
        if (!swept && !notYetSwept.contains(name))
            leftOut << name;
        if (swept && notYetSwept.contains(name))
            sweptSince << name;
    }
    EXPECT_TRUE(leftOut.isEmpty()) << "no sweep opens: " << leftOut.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(sweptSince.isEmpty()) << "swept now, off the list: "
                                      << sweptSince.join(QStringLiteral(", ")).toStdString();
}

// The sheets in the dark theme at the largest font step: every text fits, and a picture of each
// is kept to look at.
class DarkLargeSheetsTest : public UnroutedThemeSweepTest {
protected:
    // The base class sets up first, since the container is used right after. The text size goes
    // back to 1.0 at tear-down, so the largest step a test sets doesn't carry over into the next
    // one.
    void SetUp() override
    {
        UnroutedThemeSweepTest::SetUp();
        fonts = &fw::Container::instance().put<FontSizeService>(std::make_unique<FontSizeService>());
        spinEvents(0);
        atTearDown([this] { testsupport::runTask(fonts->setFontSizeValue(1.0)); });
    }
    // Owned by the container; this is the address of the service put there in SetUp().
    FontSizeService *fonts = nullptr;
};

TEST_P(DarkLargeSheetsTest, TextsFitInTheDarkAtTheLargestStep)
{
    setDark(true);
    // The theme and the size are set before the app starts, so everything is built at the largest
    // step. How a sheet reacts to a change while it shows is tested separately.
    testsupport::runTask(fonts->setFontSizeValue(FontSizeService::maxScale));
    startSignedIn();
    QWidget *sheet = open();
    ASSERT_NE(sheet, nullptr);
    spinEvents(40);
    const QStringList faults = testsupport::textFitFaults(sheet);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    // Narrower than a sheet's widest, the window still holds it whole.
    const QRect inWindow(sheet->mapTo(app->window(), QPoint(0, 0)), sheet->size());
    // QRect::contains() wants the whole rectangle inside: in a window 400 wide, a sheet 390 wide
    // fits at x = 5 but not at x = 15, where it would end at 405. mapTo() brings the sheet's
    // corner into the window's coordinates first.
    EXPECT_TRUE(app->window()->rect().contains(inWindow))
        << "at " << inWindow.x() << "," << inWindow.y() << " " << inWindow.width() << "x" << inWindow.height();
    // Reached even when the checks above failed, because EXPECT doesn't end the test, so there is
    // a picture of the faulty sheets as well.
    screenshot(QStringLiteral("sheets_dark_160"), QString::fromStdString(GetParam()), app->window());
}

// These must be names from everyShown(). One that isn't there opens nothing and fails at the null
// check.
INSTANTIATE_TEST_SUITE_P(Sheets, DarkLargeSheetsTest,
    ::testing::Values("WordQueryBottomSheet", "RadioSleepTimerDialog", "CopyDialog", "ConfirmDialog",
        "RadioLegalDisclaimerDialog", "ActivityRulesDialog", "TaskDataExplanationDialog", "DayDetailDialog"),
    [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

// The reader's sheets over an open book, the same way.
class DarkLargeReaderSheetsTest : public DarkLargeSheetsTest { };

TEST_P(DarkLargeReaderSheetsTest, TextsFitInTheDarkAtTheLargestStep)
{
    setDark(true);
    testsupport::runTask(fonts->setFontSizeValue(FontSizeService::maxScale));
    startSignedIn();
    // A sheet that slides in is looked at where it comes to rest.
    testsupport::SteppedAnimationClock animations;
    QWidget *sheet = openOverBook(GetParam());
    ASSERT_NE(sheet, nullptr);
    // The stepped clock was installed before the sheet opened, so its slide moves only when the
    // test steps it. Without this the sheet could be measured at the start of its slide, partly
    // outside the window.
    animations.step(1000);
    animations.step(0);
    spinEvents(40);
    const QStringList faults = testsupport::textFitFaults(sheet);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    const QRect inWindow(sheet->mapTo(app->window(), QPoint(0, 0)), sheet->size());
    EXPECT_TRUE(app->window()->rect().contains(inWindow))
        << "at " << inWindow.x() << "," << inWindow.y() << " " << inWindow.width() << "x" << inWindow.height();
    screenshot(QStringLiteral("sheets_dark_160"), QString::fromStdString(GetParam()), app->window());
}

INSTANTIATE_TEST_SUITE_P(ReaderSheets, DarkLargeReaderSheetsTest, ::testing::ValuesIn(overBookNames()),
    [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

// Every text of the reader's sheets grows with the text step: opened at the largest, and while
// shown when the step changes.
class ReaderSheetsTextScaleTest : public DarkLargeSheetsTest { };

// Takes three measurements of the same sheet: at the normal step, after the step changed while it
// was showing, and opened anew at the largest. The first and the last tell whether the sizes
// follow the step at all, the last two whether they follow it live.
TEST_P(ReaderSheetsTextScaleTest, TextsGrowWithTheStepAndWhileShown)
{
    startSignedIn();
    testsupport::SteppedAnimationClock animations;
    QWidget *sheet = openOverBook(GetParam());
    ASSERT_NE(sheet, nullptr);
    animations.step(1000);
    // Must be taken before the step changes, as the sheet is resized in place.
    const auto normal = testsupport::textSizes(sheet);
    testsupport::runTask(fonts->setFontSizeValue(FontSizeService::maxScale));
    animations.step(1000);
    spinEvents(40);
    const auto changedLive = testsupport::textSizes(sheet);
    close();
    sheet = openOverBook(GetParam());
    ASSERT_NE(sheet, nullptr);
    animations.step(1000);
    spinEvents(40);
    const auto openedAtLargest = testsupport::textSizes(sheet);
    // The factor is the largest step itself: were it 1.5, a text of 14 would have to come out at
    // 21. A text that stays at 14 is reported as a fixed size.
    const QStringList fixed = testsupport::textScaleFaults(normal, openedAtLargest, FontSizeService::maxScale);
    EXPECT_TRUE(fixed.isEmpty()) << "fixed sizes:\n" << fixed.join(QLatin1Char('\n')).toStdString();
    // The factor 1.0 asks for equal sizes: a sheet that was open during the change must end up
    // like one built at that step.
    const QStringList stale = testsupport::textScaleFaults(openedAtLargest, changedLive, 1.0);
    EXPECT_TRUE(stale.isEmpty()) << "kept the size they were built at:\n"
                                 << stale.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(ReaderSheets, ReaderSheetsTextScaleTest, ::testing::ValuesIn(overBookSheetNames()),
    [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

namespace {

/// `under` with `over` laid on it at `over`'s own alpha.
QColor blended(QColor under, QColor over)
{
    // Each channel becomes under × (1 − a) + over × a: white at alpha 0.1 over black gives 0.1,
    // about 26 of 255. Alpha 0 leaves `under` as it is and alpha 1 gives `over`. The result is
    // opaque, and `under` is taken to be opaque as well.
    const qreal a = over.alphaF();
    return QColor::fromRgbF(float(under.redF() * (1 - a) + over.redF() * a),
        float(under.greenF() * (1 - a) + over.greenF() * a), float(under.blueF() * (1 - a) + over.blueF() * a));
}

// Allows 6 of 255 in each channel for rounding in the painting and the blending. A solid white
// line on a dark surface is far beyond that. Alpha isn't compared, as the colours come from an
// opaque picture or from blended().
bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6
        && std::abs(a.blue() - b.blue()) <= 6;
}

/// Where a divider lies: a point on its line and one on the surface beside it, in `line`'s
/// coordinates.
struct DividerAt {
    // Null when the page has no such widget; the test checks this before it uses the points.
    QWidget *line;
    QPoint on;
    // May lie outside the widget: a negative y is a point above it, on the surface of its parent.
    QPoint beside;
};

struct DividerCase {
    const char *name;
    // Held by value, so a page can be given here on the spot without an entry in everyShown().
    Shown shown;
    std::function<DividerAt(QWidget *)> find;
};

} // namespace

// In the dark a divider is the token's faint line: white at its own alpha over the surface it
// lies on, never a solid white line (a colour written without its alpha).
TEST_F(UnroutedThemeSweepTest, ADividerInTheDarkIsTheTokensTranslucentLine)
{
    const QList<DividerCase> cases{
        { "the reading font sheet's handle", shownNamed("FontSettingsSheet"),
            [](QWidget *sheet) {
                auto *handle = sheet->findChild<QWidget *>(QStringLiteral("fontSheetHandle"));
                return DividerAt{ handle, QPoint(20, 2), QPoint(20, -4) };
            } },
        { "the developer code field's border", shownNamed("DeveloperAccessDialog"),
            [](QWidget *dialog) {
                // The width is needed for the points, so a missing field is caught here and gives
                // empty points; the null `line` is then reported by the test.
                auto *field = dialog->findChild<QWidget *>(QStringLiteral("developerCodeField"));
                // Inside the border: the field's own fill, which lies under its border too.
                return DividerAt{ field, field ? QPoint(field->width() / 2, 0) : QPoint(),
                    field ? QPoint(field->width() / 2, 3) : QPoint() };
            } },
        { "the account deletion's progress track",
            Shown{ "DeleteAccountFlowPage", [] { return new DeleteAccountFlowPage; } },
            [](QWidget *page) {
                auto *track = page->findChild<QProgressBar *>();
                // Six pixels from the right end, as the bar fills from the left: there the track
                // shows for as long as the bar isn't nearly full. In a track 300 wide that is x =
                // 294. The surface is read 4 above it.
                return DividerAt{ track, track ? QPoint(track->width() - 6, 3) : QPoint(),
                    track ? QPoint(track->width() - 6, -4) : QPoint() };
            } },
    };
    setDark(true);
    startSignedIn();
    const QColor token = DesignTokens::divider(true);
    // With an opaque token the blended colour and the solid one would be the same, and the check
    // could not tell them apart.
    ASSERT_LT(token.alpha(), 255);
    for (const DividerCase &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *shown = openShown(c.shown);
        ASSERT_NE(shown, nullptr);
        const DividerAt at = c.find(shown);
        ASSERT_NE(at.line, nullptr);
        QWidget *window = app->window();
        // The whole window is grabbed, because a translucent line gets its final colour from what
        // lies beneath it. mapTo() gives points in logical coordinates, which are used as pixel
        // positions; the two agree at a device pixel ratio of 1.
        const QImage picture = window->grab().toImage();
        const QColor on = picture.pixelColor(at.line->mapTo(window, at.on));
        const QColor beside = picture.pixelColor(at.line->mapTo(window, at.beside));
        // The expected colour is worked out from the surface found in the picture, so the check
        // holds for any dark surface and needs no table of them.
        EXPECT_TRUE(near(on, blended(beside, token)))
            << "line " << on.name().toStdString() << " on " << beside.name().toStdString() << ", the token there is "
            << blended(beside, token).name().toStdString();
        close();
    }
}

namespace {

/// A widget a few pixels thin: what fills it is a line.
bool isThin(const QWidget *w)
{
    // The smaller side decides, so upright lines count like level ones: 300 by 1 and 40 by 4 are
    // thin, 40 by 5 is not.
    return std::min(w->width(), w->height()) <= 4;
}

/// The lines under `top` drawn in the divider token's colour at full opacity: a border or outline
/// of a style sheet, or the fill of a thin widget (its sheet's background or its palette). The
/// dark token is a faint translucent line; written without its alpha it turns solid.
QStringList solidDividersIn(QWidget *top)
{
    const QColor token = DesignTokens::divider(true);
    // The token's red, green and blue at alpha 255, spelled the way canonicalSheet() spells
    // colours, so a plain text search finds it: a white token gives "#ffffffff".
    const QString solid = QColor(token.red(), token.green(), token.blue()).name(QColor::HexArgb);
    // Captures a property and its value up to the next semicolon or brace, with or without a
    // selector around it. A state such as "QPushButton:hover {" matches as well, as the property
    // "QPushButton", which none of the checks below takes for a line.
    static const QRegularExpression declaration(QStringLiteral(R"(([A-Za-z-]+)\s*:\s*([^;{}]*))"));
    QList<QWidget *> all = top->findChildren<QWidget *>();
    all.prepend(top);
    QStringList out;
    for (QWidget *w : all) {
        // `top` is exempt, since isVisibleTo() would drop it if it were hidden itself. Widgets
        // hidden inside it are passed over.
        if (!w->isVisibleTo(top) && w != top)
            continue;
        const bool thin = isThin(w);
        const QString sheet = canonicalSheet(w->styleSheet());
        for (auto it = declaration.globalMatch(sheet); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString property = m.captured(1).toLower();
            // Any border or outline counts whatever the widget's size, but a background only on a
            // thin widget: a large area in the same colour is a surface and not a line.
            const bool line = property.contains(QLatin1String("border")) || property.contains(QLatin1String("outline"))
                || (thin && property.startsWith(QLatin1String("background")));
            if (line && m.captured(2).contains(solid, Qt::CaseInsensitive))
                out << QStringLiteral("%1: %2: %3").arg(placeOf(w, top), property, m.captured(2).trimmed());
        }
        // Catches a line with no style sheet, filled from its palette. Without autoFillBackground
        // the Window colour isn't painted, so it isn't held against the widget.
        if (thin && w->autoFillBackground() && w->palette().color(w->backgroundRole()) == QColor(solid))
            out << QStringLiteral("%1: filled %2").arg(placeOf(w, top), solid);
    }
    return out;
}

/// A page with the divider token laid by hand the way that drops its alpha, beside lines that
/// keep it.
QWidget *pageWithHandWrittenDividers(bool alphaDropped)
{
    auto *page = new QWidget;
    page->resize(300, 200);
    auto *column = PlainUi::vbox(page, 8);
    // name() without a format leaves the alpha out, and canonicalSheet() reads such a colour as
    // fully opaque. This is the mistake the search is meant to find, made here on purpose.
    const QString colour = alphaDropped ? DesignTokens::divider(true).name() : DividerLine::css(true);
    auto *rule = new QWidget;
    // One pixel high, so the rule counts as thin and its background is looked at. The label below
    // it is found by its border instead, and the handle, at the limit of 4, by its palette: one
    // line for each way solidDividersIn() can find one.
    rule->setFixedHeight(1);
    rule->setAttribute(Qt::WA_StyledBackground);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(colour));
    column->addWidget(rule);
    auto *field = new QLabel(QStringLiteral("邀请码"));
    field->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 8px; }").arg(colour));
    column->addWidget(field);
    auto *handle = new QWidget;
    handle->setFixedSize(40, 4);
    handle->setAutoFillBackground(true);
    QPalette fill = handle->palette();
    fill.setColor(QPalette::Window, QColor(colour));
    handle->setPalette(fill);
    column->addWidget(handle);
    // A white text is no line.
    auto *white = new QLabel(QStringLiteral("白色文字"));
    // With a white token this is the very colour searched for, so it is the property's name alone
    // that keeps it out of the result.
    white->setStyleSheet(QStringLiteral("color: #ffffff;"));
    column->addWidget(white);
    return page;
}

} // namespace

TEST(SolidDividerTest, ADividerWrittenWithoutItsAlphaIsFoundAndOneWithItIsNot)
{
    ASSERT_LT(DesignTokens::divider(true).alpha(), 255);
    std::unique_ptr<QWidget> dropped(pageWithHandWrittenDividers(true));
    // Shown so that the layout gives the widgets their real sizes, which isThin() reads. The page
    // has no parent, so the unique_ptr is its owner.
    dropped->show();
    spinEvents(0);
    const QStringList found = solidDividersIn(dropped.get());
    // The rule, the label's border and the handle. Fewer would mean that one of the ways of
    // finding a line has stopped working, more that something else is taken for one.
    EXPECT_EQ(found.size(), 3) << found.join(QLatin1Char('\n')).toStdString();
    std::unique_ptr<QWidget> kept(pageWithHandWrittenDividers(false));
    kept->show();
    spinEvents(0);
    EXPECT_TRUE(solidDividersIn(kept.get()).isEmpty())
        << solidDividersIn(kept.get()).join(QLatin1Char('\n')).toStdString();
}

// In the dark no page, sheet or dialog draws a divider line solid: every route and every place
// above, opened in the dark theme.
TEST_F(UnroutedThemeSweepTest, NoDividerInTheDarkIsASolidLine)
{
    setDark(true);
    startSignedIn();
    QStringList solid;
    // Collects across all openings and leaves the verdict to the end, so one run lists every solid
    // line with the place it was found in. A null widget is passed over: whether a case opens is
    // checked by other tests.
    const auto check = [&solid](const QString &where, QWidget *shown) {
        if (!shown)
            return;
        for (const QString &line : solidDividersIn(shown))
            solid << where + QStringLiteral(": ") + line;
    };
    for (const std::string &route : routesweep::routeNames()) {
        SCOPED_TRACE(route);
        const QString name = QString::fromStdString(route);
        check(name, openRoute(name));
        // A sheet the route put up is not a child of the page, so it is searched on its own.
        check(name, app->window()->modalLayer()->topContent());
        app->window()->modalLayer()->dismissAll();
        spinEvents(10);
        closeRoute();
    }
    for (const std::string &name : shownNames()) {
        SCOPED_TRACE(name);
        check(QString::fromStdString(name), openShown(name));
        close();
    }
    EXPECT_TRUE(solid.isEmpty()) << solid.size() << " solid lines:\n" << solid.join(QLatin1Char('\n')).toStdString();
}
