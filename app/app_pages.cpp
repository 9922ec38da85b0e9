/*
 * Supplies the entries the navigator routes by. Each `fw::RoutePage` pairs a name with a page
 * builder and, where needed, bindings and middlewares. Plain pages come from the `built` template;
 * routes that read the location, use a page's own static builder or add a guard have a function of
 * their own, and `makeTable` puts them all in one list. Building the table creates no page and
 * registers no controller: it only stores callables, which run later with the `RouteContext` of
 * the visit. `pages` and `developerPages` keep their lists for the whole run, and `App::start`
 * joins the two.
 */
#include "app_pages.h"

#include "config/routes.h"
#include "global/ensure_auth_middleware.h"
#include "modules/alphabet/alphabet_binding.h"
#include "modules/alphabet/alphabet_page.h"
#include "modules/announcement/announcement_binding.h"
#include "modules/announcement/announcement_page.h"
#include "modules/announcement/detail/announcement_detail_binding.h"
#include "modules/announcement/detail/announcement_detail_page.h"
#include "modules/book_resources/book_resources_binding.h"
#include "modules/book_resources/book_resources_page.h"
#include "modules/check_in/check_in_binding.h"
#include "modules/check_in/check_in_page.h"
#include "modules/check_in/past_records/past_activity_records_binding.h"
#include "modules/check_in/past_records/past_activity_records_page.h"
#include "modules/custom_wordbook/manage_words/custom_wordbook_manage_words_binding.h"
#include "modules/custom_wordbook/manage_words/custom_wordbook_manage_words_page.h"
#include "modules/dev/dev_binding.h"
#include "modules/dev/dev_log_page.h"
#include "modules/dev/dev_page.h"
#include "modules/dev/test_input_page.h"
#include "modules/dev/tts_test_page.h"
#include "modules/dialect_map/dialect_map_binding.h"
#include "modules/dialect_map/dialect_map_page.h"
#include "modules/dictionary/dictionary_binding.h"
#include "modules/dictionary/dictionary_page.h"
#include "modules/epub_reader/epub_reader_binding.h"
#include "modules/epub_reader/epub_reader_page.h"
#include "modules/epub_reader/epub_reader_view_page.h"
#include "modules/favorites/favorites_binding.h"
#include "modules/favorites/pages/favorite_words_page.h"
#include "modules/feeds/feeds_binding.h"
#include "modules/flashcard_learning/flashcard_learning_binding.h"
#include "modules/flashcard_learning/flashcard_learning_page.h"
#include "modules/grammar/grammar_binding.h"
#include "modules/grammar/grammar_detail_page.h"
#include "modules/grammar/grammar_page.h"
#include "modules/grammar/grammar_test_page.h"
#include "modules/handwriting/handwriting_binding.h"
#include "modules/handwriting/handwriting_page.h"
#include "modules/handwriting/handwriting_practice_page.h"
#include "modules/home/home_binding.h"
#include "modules/home/home_page.h"
#include "modules/invite/invite_binding.h"
#include "modules/invite/invite_page.h"
#include "modules/learning_record/learning_record_binding.h"
#include "modules/learning_record/pages/learning_record_page.h"
#include "modules/learning_record/pages/word_detail_page.h"
#include "modules/listening_training/listening_training_binding.h"
#include "modules/listening_training/pages/listening_wordbook_selection_page.h"
#include "modules/login/auth_binding.h"
#include "modules/login/login_page.h"
#include "modules/mine/delete/delete_account_flow_binding.h"
#include "modules/mine/delete/delete_account_flow_page.h"
#include "modules/mine/my_audio/my_audio_binding.h"
#include "modules/mine/my_audio/my_audio_page.h"
#include "modules/mine/profile/change_email_binding.h"
#include "modules/mine/profile/change_email_page.h"
#include "modules/mine/profile/profile_edit_binding.h"
#include "modules/mine/profile/profile_edit_page.h"
#include "modules/mine/settings/study_settings_binding.h"
#include "modules/mine/settings/study_settings_page.h"
#include "modules/morphology/declension/declension_query_binding.h"
#include "modules/morphology/declension/declension_query_page.h"
#include "modules/morphology/morphology_analysis_binding.h"
#include "modules/morphology/morphology_analysis_page.h"
#include "modules/morphology/stress/stress_binding.h"
#include "modules/morphology/stress/stress_page.h"
#include "modules/progressive_learning/progressive_learning_binding.h"
#include "modules/progressive_learning/progressive_learning_page.h"
#include "modules/pronunciation/pronunciation_binding.h"
#include "modules/pronunciation/pronunciation_panels.h"
#include "modules/quest_learning/quest_learning_binding.h"
#include "modules/quest_learning/quest_learning_page.h"
#include "modules/quest_learning/quest_map_binding.h"
#include "modules/quest_learning/quest_map_page.h"
#include "modules/radio/radio_binding.h"
#include "modules/radio/radio_detail_page.h"
#include "modules/radio/radio_page.h"
#include "modules/reading/detail/reading_detail_binding.h"
#include "modules/reading/reading_binding.h"
#include "modules/register/register_page.h"
#include "modules/retrieve_password/forgot_password_page.h"
#include "modules/settings/about/about_binding.h"
#include "modules/settings/about/about_page.h"
#include "modules/settings/help/help_center_binding.h"
#include "modules/settings/help/help_center_page.h"
#include "modules/settings/settings_binding.h"
#include "modules/settings/settings_page.h"
#include "modules/splash/splash_binding.h"
#include "modules/splash/splash_page.h"
#include "modules/statistics/learning_statistics_binding.h"
#include "modules/statistics/learning_statistics_page.h"
#include "modules/switch_language/language_binding.h"
#include "modules/switch_language/language_page.h"
#include "modules/terms/terms_agreement_binding.h"
#include "modules/terms/terms_agreement_page.h"
#include "modules/text_check/text_check_binding.h"
#include "modules/text_check/text_check_page.h"
#include "modules/traditional_learning/traditional_learning_binding.h"
#include "modules/traditional_learning/traditional_learning_page.h"
#include "modules/translate/translate_binding.h"
#include "modules/translate/translate_page.h"
#include "modules/tts_text_reader/tts_text_reader_binding.h"
#include "modules/tts_text_reader/tts_text_reader_page.h"
#include "modules/walkman/walkman_binding.h"
#include "modules/walkman/walkman_page.h"
#include "modules/word_games/word_games_binding.h"
#include "modules/word_games/word_games_page.h"
#include "modules/wordbook_store/vocabulary_store_binding.h"
#include "modules/wordbook_store/vocabulary_store_page.h"
#include "modules/wordbook_words/wordbook_words_binding.h"
#include "modules/wordbook_words/wordbook_words_page.h"
#include "routes/complete_info_page.h"
#include "routes/feature_placeholder_page.h"
#include "widgets/not_found_page.h"

namespace {

using fw::RouteContext;
using fw::RoutePage;

/// A route whose feature is not built yet: its page says so under the feature's name.
RoutePage coming(
    const QString &name, const QString &featureName, QList<std::shared_ptr<fw::Middleware>> middlewares = {})
{
    RoutePage page;
    page.name = name;
    page.page = [featureName](const RouteContext &) -> QWidget * { return new FeaturePlaceholderPage(featureName); };
    page.middlewares = std::move(middlewares);
    return page;
}

/// A placeholder page over a feature whose controller already runs.
[[maybe_unused]] RoutePage comingWithBindings(
    const QString &name, const QString &featureName, QList<fw::RouteBinding> bindings)
{
    RoutePage page = coming(name, featureName);
    page.bindings = std::move(bindings);
    return page;
}

// Makes the entry for a page that needs nothing from the location. `Page` must derive from
// `QWidget` and be constructible without arguments; the compiler checks this for each class named
// in the table. A page whose constructor needs a parameter cannot use this template and gets its
// own function, as `grammarDetail` does.
template <typename Page> RoutePage built(const QString &name, QList<fw::RouteBinding> bindings = {})
{
    RoutePage page;
    page.name = name;
    // Each call makes a new page without a parent, so whoever calls the builder takes charge of
    // the widget. The lambda needs no capture because the page type is fixed by the template
    // argument.
    page.page = [](const RouteContext &) -> QWidget * { return new Page; };
    page.bindings = std::move(bindings);
    return page;
}

// Hands the "id" parameter of the location to the page's constructor, which is why `built` does
// not fit. The builder does not check that an id is present, so the page has to cope with whatever
// the lookup returns for a missing one.
RoutePage pronunciationRuleDetail()
{
    RoutePage page;
    page.name = Routes::pronunciationRuleDetail;
    page.page = [](const RouteContext &context) -> QWidget * {
        return new PronunciationRuleDetailPage(context.parameters.value(QStringLiteral("id")));
    };
    // The same binding serves the four other pronunciation routes in `makeTable`, so a change to
    // it affects five routes.
    page.bindings = { &PronunciationBinding::dependencies };
    return page;
}

// Follows the pattern of `pronunciationRuleDetail`: the "id" is read when the page is built, not
// when the table is, so each visit gets the id of its own location.
RoutePage grammarDetail()
{
    RoutePage page;
    page.name = Routes::grammarDetail;
    page.page = [](const RouteContext &context) -> QWidget * {
        return new GrammarDetailPage(context.parameters.value(QStringLiteral("id")));
    };
    // Shared with the grammar list and the grammar test, so `GrammarBinding::dependencies` has to
    // suit all three pages, whichever is opened first.
    page.bindings = { &GrammarBinding::dependencies };
    return page;
}

// Differs from `grammarDetail` only in route name and page class. Both read the key "id", so code
// that opens either route passes the id under the same name.
RoutePage grammarTest()
{
    RoutePage page;
    page.name = Routes::grammarTest;
    page.page = [](const RouteContext &context) -> QWidget * {
        return new GrammarTestPage(context.parameters.value(QStringLiteral("id")));
    };
    page.bindings = { &GrammarBinding::dependencies };
    return page;
}

// `App::start` opens this route first, so it must stay in the table handed to the navigator.
RoutePage splash()
{
    RoutePage page;
    page.name = Routes::splash;
    // The page's static `build` takes the place of a lambda. It must stay callable with a
    // `RouteContext` and return a widget pointer, or this assignment stops compiling.
    page.page = &SplashPage::build;
    page.bindings = { &SplashBinding::dependencies };
    return page;
}

// Built like `splash`: the page's own static function receives the context and decides what to
// read from it, so no parameter name appears here.
RoutePage termsAgreement()
{
    RoutePage page;
    page.name = Routes::termsAgreement;
    page.page = &TermsAgreementPage::build;
    page.bindings = { &TermsAgreementBinding::dependencies };
    return page;
}

// Passes on the whole set of parameters instead of a single value. The key names are therefore
// known to the page alone, and a new parameter for it needs no change here.
RoutePage announcementDetail()
{
    RoutePage page;
    page.name = Routes::announcementDetail;
    page.page = [](const RouteContext &context) -> QWidget * { return new AnnouncementDetailPage(context.parameters); };
    page.bindings = { &AnnouncementDetailBinding::dependencies };
    return page;
}

RoutePage announcementList()
{
    RoutePage page = built<AnnouncementPage>(Routes::announcement, { &AnnouncementBinding::dependencies });
    // Set after `built`, which has no argument for middlewares. The list holds shared pointers, so
    // copying the entry, as `App::start` does when it joins the two tables, shares this one guard
    // object and does not duplicate it.
    page.middlewares = { std::make_shared<AnnouncementMiddleware>() };
    return page;
}

RoutePage devLog()
{
    RoutePage page;
    page.name = Routes::devLog;
    page.page = [](const RouteContext &context) -> QWidget * {
        // The navigation argument wins over the "filePath" parameter. `canConvert` looks only at
        // the type, so an empty string passes it and needs the second test. With the argument
        // "a.log" and filePath "b.log" the page opens "a.log"; with an empty argument, or none, it
        // opens "b.log".
        const QString path = context.arguments.canConvert<QString>() && !context.arguments.toString().isEmpty()
            ? context.arguments.toString()
            : context.parameters.value(QStringLiteral("filePath"));
        return new DevLogPage(path);
    };
    return page;
}

// Receives its guard from `makeTable` instead of creating one, so routes given the same pointer
// would share one guard object.
RoutePage translateRoute(std::shared_ptr<fw::Middleware> ensureAuth)
{
    RoutePage page = built<TranslatePage>(Routes::translate, { &TranslateBinding::dependencies });
    // The parameter is already this function's own copy of the pointer, so it is moved into the
    // list.
    page.middlewares = { std::move(ensureAuth) };
    return page;
}

// Runs once, on the first call of `pages`. A new page needs an entry here or in `developerPages`
// before it can be opened by name; a location outside both lists ends at `unknownRoute`.
QList<RoutePage> makeTable()
{
    namespace R = Routes;
    // The entry made by `translateRoute` keeps its own reference, so the guard lives as long as
    // the table and not just until this function returns.
    const auto ensureAuth = std::make_shared<EnsureAuthMiddleware>();
    // Bindings are listed as function addresses, so none of them runs while the list is being
    // built. An entry may have several: home has four and the learning record detail two. One
    // binding may also serve several names: login, registration and password retrieval share
    // `AuthBinding`, and the dictionary's binding is listed under home as well as under its own
    // route. `completeInfo` and `radioDetail` list none, so this table registers nothing for their
    // pages. The reading detail entry is made by its own binding class, so changes to that route
    // belong there.
    return {
        splash(),
        built<TtsTextReaderPage>(R::ttsTextReader, { &TtsTextReaderBinding::dependencies }),
        built<WalkmanPage>(R::walkman, { &WalkmanBinding::dependencies }),
        termsAgreement(),
        built<HomePage>(R::home,
            { &HomeBinding::dependencies, &FeedsBinding::dependencies, &DictionaryBinding::dependencies,
                &ReadingBinding::dependencies }),
        built<GrammarPage>(R::grammar, { &GrammarBinding::dependencies }),
        built<DevPage>(R::dev, { &DevBinding::dependencies }),
        built<SettingsPage>(R::settings, { &SettingsBinding::dependencies }),
        built<StudySettingsPage>(R::studySettings, { &StudySettingsBinding::dependencies }),
        built<DeleteAccountFlowPage>(R::deleteAccountFlow, { &DeleteAccountFlowBinding::dependencies }),
        built<LanguagePage>(R::switchLanguage, { &LanguageBinding::dependencies }),
        announcementDetail(),
        announcementList(),
        built<VocabularyStorePage>(R::vocabularyStore, { &VocabularyStoreBinding::dependencies }),
        grammarDetail(),
        grammarTest(),
        built<TraditionalLearningPage>(R::traditionalLearning, { &TraditionalLearningBinding::dependencies }),
        built<FlashcardLearningPage>(R::flashcardLearning, { &FlashcardLearningBinding::dependencies }),
        built<ProgressiveLearningPage>(R::progressiveLearning, { &ProgressiveLearningBinding::dependencies }),
        built<WordbookWordsPage>(R::wordbookWords, { &WordbookWordsBinding::dependencies }),
        built<HandwritingPage>(R::handwriting, { &HandwritingBinding::dependencies }),
        built<HandwritingPracticePage>(R::handwritingPractice, { &HandwritingPracticeBinding::dependencies }),
        built<StressPage>(R::stress, { &StressBinding::dependencies }),
        built<DeclensionQueryPage>(R::declension, { &DeclensionQueryBinding::dependencies }),
        built<MorphologyAnalysisPage>(R::morphologyAnalysis, { &MorphologyAnalysisBinding::dependencies }),
        built<DialectMapPage>(R::dialectMap, { &DialectMapBinding::dependencies }),
        built<AlphabetPage>(R::alphabet, { &AlphabetBinding::dependencies }),
        built<ListeningWordbookSelectionPage>(
            R::listeningTraining, { &ListeningTrainingSelectionBinding::dependencies }),
        ReadingDetailBinding::route(),
        built<DictionaryPage>(R::dictionary, { &DictionaryBinding::dependencies }),
        built<ProfileEditPage>(R::profileEdit, { &ProfileEditBinding::dependencies }),
        built<ChangeEmailPage>(R::changeEmail, { &ChangeEmailBinding::dependencies }),
        built<AboutPage>(R::about, { &AboutBinding::dependencies }),
        built<HelpCenterPage>(R::help, { &HelpCenterBinding::dependencies }),
        built<InvitePage>(R::invite, { &InviteBinding::dependencies }),
        built<MyAudioPage>(R::myAudio, { &MyAudioBinding::dependencies }),
        built<LearningStatisticsPage>(R::learningStatistics, { &LearningStatisticsBinding::dependencies }),
        built<LoginPage>(R::login, { &AuthBinding::dependencies }),
        built<RegisterPage>(R::registerPage, { &AuthBinding::dependencies }),
        built<ForgotPasswordPage>(R::retrievePw, { &AuthBinding::dependencies }),
        built<CompleteInfoPage>(R::completeInfo),
        built<FavoriteWordsPage>(R::favorites, { &FavoritesBinding::dependencies }),
        built<CustomWordbookManageWordsPage>(
            R::customWordbookManageWords, { &CustomWordbookManageWordsBinding::dependencies }),
        built<PronunciationPage>(R::pronunciation, { &PronunciationBinding::dependencies }),
        built<PronunciationCombinationPage>(R::pronunciationCombination, { &PronunciationBinding::dependencies }),
        built<PronunciationRulesPage>(R::pronunciationRules, { &PronunciationBinding::dependencies }),
        built<PronunciationPracticePage>(R::pronunciationPractice, { &PronunciationBinding::dependencies }),
        pronunciationRuleDetail(),
        built<LearningRecordPage>(R::learningRecord, { &LearningRecordBinding::dependencies }),
        built<WordDetailPage>(
            R::learningRecordDetail, { &LearningRecordBinding::dependencies, &WordDetailBinding::dependencies }),
        built<BookResourcesPage>(R::bookResources, { &BookResourcesBinding::dependencies }),
        built<QuestMapPage>(R::questMap, { &QuestMapBinding::dependencies }),
        built<QuestLearningPage>(R::questLearning, { &QuestLearningBinding::dependencies }),
        built<TextCheckPage>(R::textCheck, { &TextCheckBinding::dependencies }),
        translateRoute(ensureAuth),
        built<RadioPage>(R::radio, { &RadioBinding::dependencies }),
        built<RadioDetailPage>(R::radioDetail),
        built<EpubReaderPage>(R::epubReader, { &EpubReaderBinding::dependencies }),
        built<EpubReaderViewPage>(R::epubReaderView, { &EpubReaderViewBinding::dependencies }),
        built<WordGamesPage>(R::wordGames, { &WordGamesBinding::dependencies }),
        built<CheckInPage>(R::checkIn, { &CheckInBinding::dependencies }),
        built<PastActivityRecordsPage>(R::pastActivityRecords, { &PastActivityRecordsBinding::dependencies }),
    };
}

} // namespace

const QList<RoutePage> &AppPages::developerPages()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers. None of the three entries has a binding or a middleware.
    static const QList<RoutePage> table = {
        devLog(),
        built<TestInputPage>(Routes::devTestInput),
        built<TtsTestPage>(Routes::devTtsTest),
    };
    return table;
}

const QList<RoutePage> &AppPages::pages()
{
    // The list is made on the first call, not before `main`, so it does not depend on the order in
    // which globals of different source files are set up. Later calls return the same list with
    // the same guard objects.
    static const QList<RoutePage> table = makeTable();
    return table;
}

// Returned by value and kept out of both tables, because `App::start` hands it to the navigator
// separately as the fallback. It has no middleware either, so no guard of its own can turn a
// visitor away from it.
RoutePage AppPages::unknownRoute()
{
    RoutePage page;
    page.name = Routes::notFound;
    // The page is given the location from the context, so it knows which address led to it.
    page.page = [](const RouteContext &context) -> QWidget * { return new NotFoundPage(context.location); };
    return page;
}
