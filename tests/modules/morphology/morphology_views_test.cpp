/*
 * Tests the morphology widgets and pages, from single labels and chips through result cards and
 * stress cells to whole screens opened in a window. JSON texts are parsed into result objects and
 * handed to the widgets, or served by the scripted servers when a page runs its controller. Stress
 * lookups are answered by rules that place the mark predictably, with a delay for chosen words so
 * that late replies can be tested. Screen size classes and one request timeout follow a test clock
 * which the tests move on by hand. The screen tests also save light and dark screenshots.
 */
#include "modules/morphology/word_tools_fixture.h"

#include "config/routes.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "framework/platform/web_view_factory.h"
#include "global/services/study_settings_controller.h"
#include "modules/morphology/declension/declension_query_binding.h"
#include "modules/morphology/declension/declension_query_controller.h"
#include "modules/morphology/declension/declension_query_page.h"
#include "modules/morphology/morphology_analysis_binding.h"
#include "modules/morphology/morphology_analysis_controller.h"
#include "modules/morphology/morphology_analysis_page.h"
#include "modules/morphology/stress/stress_binding.h"
#include "modules/morphology/stress/stress_controller.h"
#include "modules/morphology/stress/stress_page.h"
#include "modules/morphology/stress/views/gramota_web_view_widget.h"
#include "modules/morphology/views/declension_section.h"
#include "modules/morphology/views/morphology_analysis_widget.h"
#include "modules/morphology/views/morphology_card_parts.h"
#include "modules/morphology/views/morphology_chip.h"
#include "modules/morphology/views/morphology_result_cards.h"
#include "modules/morphology/views/stress_text_cell.h"
#include "support/http_answers.h"
#include "support/log_capture.h"
#include "support/outside_text.h"
#include "utils/screen_utils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using testsupport::Request;
using testsupport::Response;

const QString kMvSmart = QStringLiteral("/api/morph/smart-analysis");
const QString kMvStress = QStringLiteral("/api/stress");
// The single and the batch path are kept apart so that a test can tell which way the cells asked.
const QString kMvStressBatch = QStringLiteral("/api/stress/batch");

// Parses anew on each call, so two calls with the same text give equal results in different
// objects. The card's cache test depends on that difference.
std::shared_ptr<const SmartAnalysisResult> mvAnalysis(const char *json)
{
    return std::make_shared<const SmartAnalysisResult>(SmartAnalysisResult::fromJson(Json::parse(json)));
}

/// Types `text` key by key (keyClicks takes Latin letters only).
void mvType(QWidget *field, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

/// Answers every stress lookup with the word and a mark after its first letter, after `delayMs`
/// for the words in `slow`.
Response mvStressAnswer(const Request &r, const QStringList &slow = {})
{
    const Json body = Json::parse(r.body.toStdString());
    const QString word = QString::fromStdString(body["word"].get<std::string>());
    Json answer = Json::object();
    answer["success"] = true;
    answer["original_word"] = word.toStdString();
    // The combining acute goes after the first letter, vowel or not, so a test can work out the
    // expected text itself: столу becomes с, the mark, then толу.
    answer["stressed_word"] = (word.left(1) + QChar(0x0301) + word.mid(1)).toStdString();
    answer["has_stress"] = true;
    const Response out = Response::json(QByteArray::fromStdString(answer.dump()));
    // The 400 ms delay is long enough for a second, undelayed lookup to be answered first.
    return slow.contains(word) ? out.withDelay(400) : out;
}

/// The batch form of `mvStressAnswer`: slow when any asked word is.
Response mvStressBatchAnswer(const Request &r, const QStringList &slow = {})
{
    const Json body = Json::parse(r.body.toStdString());
    Json results = Json::array();
    bool isSlow = false;
    for (const auto &w : body["words"]) {
        const QString word = QString::fromStdString(w.get<std::string>());
        // One slow word holds back the whole batch, because all its words travel in a single
        // answer.
        isSlow = isSlow || slow.contains(word);
        results.push_back({ { "success", true }, { "original_word", w },
            { "stressed_word", (word.left(1) + QChar(0x0301) + word.mid(1)).toStdString() }, { "has_stress", true } });
    }
    const Json answer = { { "success", true }, { "results", results } };
    const Response out = Response::json(QByteArray::fromStdString(answer.dump()));
    return isSlow ? out.withDelay(400) : out;
}

// Several tests count on the details here. There are eight conjugation cells. The same dictionary
// form is listed twice. The lexeme has eight entries but seven distinct forms, since делаю comes
// twice. The suggestions mix a string, an object, a number and null, of which the first two give
// chips.
const char *const kMvVerb = R"({"input":"делать","primary_pos":"INFN","is_known":true,"analysis":{
  "pos_tagging":{"pos_tags":[{"word":"делать","pos":"INFN","grammemes":["INFN","impf","tran"]}]},
  "normal_forms":{"normal_forms":["делать","делать"]},
  "comprehensive_changes":{"pos":"INFN","verb_conjugation":{"normal_form":"делать","aspect":"impf","cells":[
    {"tense":"pres","person":"1per","number":"sing","form":"делаю"},
    {"tense":"pres","person":"2per","number":"sing","form":"делаешь"},
    {"tense":"pres","person":"3per","number":"sing","form":"делает"},
    {"tense":"pres","person":"1per","number":"plur","form":"делаем"},
    {"tense":"past","gender":"masc","number":"sing","form":"делал"},
    {"tense":"past","gender":"femn","number":"sing","form":"делала"},
    {"type":"gerund","aspect":"impf","form":"делая"},
    {"type":"imperative","number":"sing","form":"делай"}]}},
  "stem_lexeme":{"lexemes":[{"word":"делать","lexeme_forms":[{"word":"делаю"},{"word":"делаешь"},{"word":"делает"},
    {"word":"делаем"},{"word":"делаете"},{"word":"делают"},{"word":"делал"},{"word":"делаю"}]}]},
  "spell_check":{"suggestions":["делать",{"word":"делал"},5,null]}}})";

// The aspect pair supplies сделать, a word that appears nowhere in kMvVerb, so a tap reporting it
// must come from the root section.
const char *const kMvRoot
    = R"({"input":"делать","is_known":true,"root_analysis":[{"word":"делать","normal_form":"делать",
  "pos":"INFN","root":"дел","stem":"дела","aspect":"impf","aspect_pair":{"aspect":"perf","word":"сделать"},
  "grammemes":["INFN","impf"]}]})";

// Adds to the shared fixture the default stress answers, chip lookups and the opening of the three
// pages. Widget tests build their widgets directly; screen tests call openPages() first and then
// push a route.
class MorphologyViewsTest : public testsupport::WordToolsTest {
protected:
    void SetUp() override
    {
        // Has to be set before the base SetUp() runs. The screen tests open their own window with
        // routes through openPages().
        withBareWindow = false;
        WordToolsTest::SetUp();
        // The handlers read slowWords when a request arrives, not when they are registered, so a
        // test may fill the list after SetUp(). It must do so before it creates the cell whose
        // lookup should be slow.
        stress->onHandler("POST", kMvStress, [this](const Request &r) { return mvStressAnswer(r, slowWords); });
        stress->onHandler(
            "POST", kMvStressBatch, [this](const Request &r) { return mvStressBatchAnswer(r, slowWords); });
    }
    // Adds both paths, so a count holds however the lookups were grouped into requests.
    int stressLookups() const
    {
        return stress->requestCount("POST", kMvStress) + stress->requestCount("POST", kMvStressBatch);
    }
    // Until a test calls this, the fixture has registered no study settings, and one test relies
    // on that state. The container takes ownership; the returned reference lets the test switch
    // the setting later.
    StudySettingsController &registerStudySettings(bool rootAnalysis)
    {
        auto &settings
            = fw::Container::instance().put<StudySettingsController>(std::make_unique<StudySettingsController>());
        settings.isRootAnalysisEnabled.set(rootAnalysis);
        return settings;
    }
    static MorphologyChip *chipSaying(QWidget *root, const QString &text)
    {
        // isVisibleTo(root) asks whether the chip would show if root did, so chips in a hidden
        // section are passed over even when root itself is not on screen. Returns the first match,
        // or null if there is none.
        for (MorphologyChip *chip : root->findChildren<MorphologyChip *>())
            if (chip->text() == text && chip->isVisibleTo(root))
                return chip;
        return nullptr;
    }
    static int visibleChips(QWidget *root, const QString &text)
    {
        int n = 0;
        // Each chip adds the truth value of both conditions, 1 or 0. Unlike chipSaying(), this
        // reveals duplicates.
        for (MorphologyChip *chip : root->findChildren<MorphologyChip *>())
            n += chip->text() == text && chip->isVisibleTo(root);
        return n;
    }
    void openPages(QSize size)
    {
        // Each route names its binding's dependencies, which supply the controller the page needs.
        // The pages are created when a route is opened, not here.
        QList<fw::RoutePage> routes;
        routes.append({ Routes::morphologyAnalysis,
            [](const fw::RouteContext &) -> QWidget * { return new MorphologyAnalysisPage; },
            { &MorphologyAnalysisBinding::dependencies }, {}, fw::Transition::Default });
        routes.append(
            { Routes::declension, [](const fw::RouteContext &) -> QWidget * { return new DeclensionQueryPage; },
                { &DeclensionQueryBinding::dependencies }, {}, fw::Transition::Default });
        routes.append({ Routes::stress, [](const fw::RouteContext &) -> QWidget * { return new StressPage; },
            { &StressBinding::dependencies }, {}, fw::Transition::Default });
        showWindow(routes, size);
        // The window already has this size; the second call is there to let the size class settle
        // before a page is pushed.
        resizeTo(size.width(), size.height());
    }

    /// Resizes the window and lets the window's size class settle.
    void resizeTo(int width, int height)
    {
        window->resize(width, height);
        testsupport::spinEvents(0);
        ScreenUtils &screen = ScreenUtils::instance();
        const bool desktop = width >= ScreenUtils::desktopMinWidth;
        // The size class changes only after the metrics have been quiet for a while on the test
        // clock. Each round reports the metrics and moves the clock 10 ms past that time. The loop
        // ends once the class fits the width, and gives up after 20 rounds so that a failure
        // cannot hang the test.
        for (int i = 0; i < 20 && screen.isDesktop() != desktop; ++i) {
            screen.didChangeMetrics();
            clock->clock.advance(ScreenUtils::metricsSettleMs + 10);
            testsupport::spinEvents(0);
        }
        testsupport::spinEvents(30);
    }

    // Words whose stress answer is delayed; empty unless a test fills it.
    QStringList slowWords;
};

TEST(MorphologyViewParts, LabelsAndChipsShowOutsideMarkupAsTyped)
{
    // The markup samples are tied to a folder, which must outlive them; the temporary folder is
    // removed at the end of the test.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const testsupport::OutsideMarkup markup(folder.path());
    const struct Case {
        const char *part;
        // Each row makes its part in its own way, through a helper or a constructor, and all of
        // them hand back a QLabel, so one check fits every row.
        std::function<QLabel *(const QString &)> make;
    } cases[] = {
        { "label", [](const QString &t) { return MorphologyCardParts::label(t, 16, QFont::Bold, Qt::black); } },
        { "selectable label",
            [](const QString &t) { return MorphologyCardParts::label(t, 14, QFont::Normal, Qt::black, true); } },
        { "word chip", [](const QString &t) { return new MorphologyChip(t, MorphologyChip::Look::word, [] {}); } },
        { "tag chip", [](const QString &t) { return new MorphologyChip(t, MorphologyChip::Look::tag); } },
        { "small selectable chip",
            [](const QString &t) { return new MorphologyChip(t, MorphologyChip::Look::small, {}, true); } },
    };
    for (const Case &c : cases) {
        for (const QString &typed : markup.both()) {
            // The parts are made without a parent, so the unique_ptr has to delete them.
            std::unique_ptr<QLabel> label(c.make(typed));
            EXPECT_TRUE(testsupport::showsAsTyped(label.get(), typed)) << c.part << " " << typed.toStdString();
        }
    }
}

TEST_F(MorphologyViewsTest, TheCardWorksOutItsFlagsOncePerResultObject)
{
    struct Case {
        const char *name;
        const char *json;
        bool noun, adjective, verb, tables;
    };
    // The flags do not simply follow the tables present. A pronoun's table counts as a noun
    // declension, a numeral's table counts as nothing, and a verb is flagged even with an empty
    // cell list. In the last row there is no primary_pos, so the ADJF of the first reading
    // decides.
    const Case cases[] = {
        { "pronoun",
            R"({"primary_pos":"NPRO","analysis":{"comprehensive_changes":{"noun_declension":{"cells":[{"case":"nomn","number":"sing","form":"я"}]}}}})",
            true, false, false, true },
        { "numeral",
            R"({"primary_pos":"NUMR","analysis":{"comprehensive_changes":{"noun_declension":{"cells":[{"case":"nomn","form":"два"}]}}}})",
            false, false, false, false },
        { "verb without cells",
            R"({"primary_pos":"INFN","analysis":{"comprehensive_changes":{"verb_conjugation":{"cells":[]}}}})", false,
            false, true, true },
        { "reading decides",
            R"({"analysis":{"pos_tagging":{"pos_tags":[{"word":"x","pos":"ADJF"}]},"comprehensive_changes":{"adjective_declension":{"cells":[{"case":"nomn","form":"новый"}]}}}})",
            false, true, false, true },
    };
    for (const Case &c : cases) {
        MorphologyAnalysisWidget card(mvAnalysis(c.json), nullptr, {});
        EXPECT_EQ(card.hasNounDeclension(), c.noun) << c.name;
        EXPECT_EQ(card.hasAdjectiveDeclension(), c.adjective) << c.name;
        EXPECT_EQ(card.hasVerbConjugation(), c.verb) << c.name;
        EXPECT_EQ(card.showsTables(), c.tables) << c.name;
    }
    // Picks the verb without cells by its index, so this line depends on the order of the rows
    // above.
    MorphologyAnalysisWidget verbCard(mvAnalysis(cases[2].json), nullptr, {});
    EXPECT_TRUE(verbCard.declensionSection()->isBlank()) << "a verb without cells draws no table";

    // The constructor accounts for the first update. After that the card compares object identity
    // and not content, so changing a result in place would leave the flags as they were.
    auto result = mvAnalysis(cases[0].json);
    MorphologyAnalysisWidget card(result, nullptr, {});
    EXPECT_EQ(card.cacheUpdates(), 1);
    card.setInputs(result, nullptr, {});
    EXPECT_EQ(card.cacheUpdates(), 1) << "the very same object is only redrawn";
    card.setInputs(mvAnalysis(cases[0].json), nullptr, {});
    EXPECT_EQ(card.cacheUpdates(), 2) << "an equal but new object is worked out again";
    EXPECT_EQ(card.sectionHeadings(), QStringList{ QStringLiteral(u"形态学分析") })
        << "empty parts hide their sections";
}

TEST_F(MorphologyViewsTest, SectionsChipsAndTheRootSetting)
{
    QStringList tapped;
    const auto root
        = std::make_shared<const RootAspectAnalysisResult>(RootAspectAnalysisResult::fromJson(Json::parse(kMvRoot)));
    // The callback writes into tapped by reference, so tapped must outlive the card.
    MorphologyAnalysisWidget card(mvAnalysis(kMvVerb), root, [&](const QString &w) { tapped << w; });
    card.resize(420, 1600);
    card.show();
    // A root result is passed in, yet its heading is absent from this list because the setting
    // that allows it has not been registered.
    const QStringList withoutRoot{ QStringLiteral(u"形态学分析"), QStringLiteral(u"单词原形"),
        QStringLiteral(u"词性标注"), QStringLiteral(u"词干词族"), QStringLiteral(u"拼写建议") };
    EXPECT_EQ(card.sectionHeadings(), withoutRoot) << "no study settings: no root section";
    EXPECT_TRUE(card.showsTables());
    EXPECT_EQ(visibleChips(&card, QStringLiteral(u"делать")), 3) << "two dictionary forms and one suggestion";
    EXPECT_TRUE(chipSaying(&card, QStringLiteral(u"делал"))) << "a suggestion object gives its word";

    StudySettingsController &settings = registerStudySettings(true);
    // The card reads the setting while it rebuilds, so each change of the setting here is followed
    // by a rebuild() before the headings are read.
    card.rebuild();
    EXPECT_TRUE(card.sectionHeadings().contains(QStringLiteral(u"词根分析")));
    settings.isRootAnalysisEnabled.set(false);
    card.rebuild();
    EXPECT_FALSE(card.sectionHeadings().contains(QStringLiteral(u"词根分析")));
    settings.isRootAnalysisEnabled.set(true);
    // The setting is on at this point, so the missing section can be put down to the root result
    // alone, which has no entries.
    card.setInputs(card.sectionHeadings().isEmpty() ? nullptr : mvAnalysis(kMvVerb),
        std::make_shared<const RootAspectAnalysisResult>(), {});
    EXPECT_FALSE(card.sectionHeadings().contains(QStringLiteral(u"词根分析"))) << "an empty root list shows nothing";

    // Passes the callback again because the call before it replaced it with an empty one, and the
    // clicks below would report nothing.
    card.setInputs(mvAnalysis(kMvVerb), root, [&](const QString &w) { tapped << w; });
    card.resize(420, 1800);
    // The new content is laid out in a queued call. Without running it, the chips would have no
    // final position for the mouse clicks.
    ASSERT_TRUE(testsupport::runQueuedCalls()) << "the new inputs are laid out";
    MorphologyChip *pair = card.findChild<MorphologyChip *>(QStringLiteral("aspectPairLink"));
    ASSERT_TRUE(pair);
    QTest::mouseClick(pair, Qt::LeftButton);
    // делаешь is a form from the lexeme list. It is among the first six, so its chip is visible
    // without expanding. The table cell with the same form is not a chip and cannot be found by
    // mistake.
    MorphologyChip *grammeme = chipSaying(&card, QStringLiteral(u"делаешь"));
    ASSERT_TRUE(grammeme);
    QTest::mouseClick(grammeme, Qt::LeftButton);
    // The order matters too: the pair was clicked first, and each click reports its word once.
    EXPECT_EQ(tapped, (QStringList{ QStringLiteral(u"сделать"), QStringLiteral(u"делаешь") }));
}

TEST_F(MorphologyViewsTest, LexemesGroupByWordAndStayExpandedForLaterResults)
{
    const auto lexeme = [](const char *word, QStringList forms) {
        Lexeme l;
        l.word = QString::fromUtf8(word);
        for (const QString &f : forms)
            l.lexemeForms.append(LexemeForm{ f });
        return l;
    };
    const QStringList five{ "a", "b", "c", "d", "e" };
    const QStringList nine{ "1", "2", "3", "4", "5", "6", "7", "8", "9" };
    // The word x comes three times, with five, nine and one form. Nine beats five, and the later
    // single form does not beat nine. The entry stays ahead of y because x was seen first.
    const auto grouped = MorphologyAnalysisWidget::groupedLexemes(
        { lexeme("x", five), lexeme("y", { "q", "q", "r" }), lexeme("x", nine), lexeme("x", { "z" }) });
    ASSERT_EQ(grouped.size(), 2);
    EXPECT_EQ(grouped[0].first, QStringLiteral("x")) << "the first one keeps its place";
    EXPECT_EQ(grouped[0].second, nine) << "the one with more forms wins";
    EXPECT_EQ(grouped[1].second, (QStringList{ "q", "r" })) << "repeated forms count once";

    MorphologyAnalysisWidget card(mvAnalysis(kMvVerb), nullptr, {});
    card.resize(420, 1600);
    card.show();
    // делать has 7 distinct forms: 6 chips and a line for the seventh.
    EXPECT_TRUE(chipSaying(&card, QStringLiteral(u"делают")));
    // делал is the seventh distinct form and also a suggestion. Collapsed, only the suggestion
    // shows; after expanding, the count becomes two.
    EXPECT_EQ(visibleChips(&card, QStringLiteral(u"делал")), 1)
        << "the seventh form waits behind the line (the chip is a suggestion)";
    QLabel *more = card.findChild<QLabel *>(QStringLiteral("moreFormsLine"));
    ASSERT_TRUE(more);
    // Seven distinct forms less the six shown leave one. The badge below gives the full seven, not
    // the eight entries in the JSON.
    EXPECT_EQ(more->text(), QStringLiteral(u"还有 1 个词形，点击展开查看全部"));
    MorphologyChip *badge = card.findChild<MorphologyChip *>(QStringLiteral("lexemeBadge"));
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text(), QStringLiteral(u"7 个词形"));
    // The click goes to the widget around the label, which is what reacts to it.
    QTest::mouseClick(more->parentWidget(), Qt::LeftButton);
    testsupport::spinEvents(10);
    EXPECT_EQ(visibleChips(&card, QStringLiteral(u"делал")), 2);
    EXPECT_FALSE(card.findChild<QLabel *>(QStringLiteral("moreFormsLine")));

    // This is a new object with the same content, so the card works everything out again. The
    // expanded state survives because it belongs to the lexeme's word and not to the result.
    card.setInputs(mvAnalysis(kMvVerb), nullptr, {});
    testsupport::spinEvents(10);
    EXPECT_EQ(visibleChips(&card, QStringLiteral(u"делал")), 2)
        << "the same lexeme word opens expanded in a new result";
}

TEST_F(MorphologyViewsTest, ACellGivenANewFormNeverShowsTheOldFormsLateAnswer)
{
    // Set before the cell is created, since the cell starts its lookup by itself.
    slowWords = { QStringLiteral(u"стола") };
    StressTextCell cell(QStringLiteral(u"стола"));
    // The lookup of стола must be on its way before the word changes. Otherwise there would be no
    // old answer to arrive late.
    ASSERT_TRUE(stress->waitForRequests(1));
    cell.setWord(QStringLiteral(u"столу"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return cell.displayText().has_value(); }));
    EXPECT_EQ(cell.text(), QStringLiteral(u"с\u0301толу"));
    // The delayed answer comes in during this wait. Checking the text before it would prove
    // nothing about late replies.
    ASSERT_TRUE(testsupport::waitForHttpIdle()) << "the late answer arrived";
    EXPECT_EQ(stressLookups(), 2) << "the late answer came";
    EXPECT_EQ(cell.text(), QStringLiteral(u"с\u0301толу")) << "and was not shown on the new form";

    // A different cell with the same form gets its text without a request, so the answers are
    // shared between cells and not kept in each one.
    StressTextCell again(QStringLiteral(u"столу"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return again.displayText().has_value(); }));
    EXPECT_EQ(stressLookups(), 2) << "a cached form sends no request";

    StressTextCell dash(QStringLiteral("-"));
    // Gives a lookup the chance to be sent; an immediate count could pass merely because the
    // request had not left yet.
    testsupport::spinEvents(30);
    EXPECT_EQ(stressLookups(), 2) << "a missing form is not looked up";
}

TEST_F(MorphologyViewsTest, TheCellsOfOneTableAskForTheirStressInOneBatch)
{
    DeclensionSection section({});
    section.setAnalysisResult(*mvAnalysis(kMvVerb));
    const QList<StressTextCell *> cells = section.cells();
    ASSERT_GE(cells.size(), 8);
    // An empty displayText() means that no answer has reached the cell. Waiting for all of them
    // ensures that every request the table needs has been counted.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return std::all_of(cells.begin(), cells.end(), [](StressTextCell *c) { return c->displayText().has_value(); });
    }));
    EXPECT_EQ(stress->requestCount("POST", kMvStress), 0) << "no single lookups";
    const QList<Request> batches = stress->requests("POST", kMvStressBatch);
    ASSERT_EQ(batches.size(), 1);
    QStringList asked;
    const Json body = Json::parse(batches[0].body.toStdString());
    for (const auto &w : body["words"])
        asked << QString::fromStdString(w.get<std::string>());
    // Collects the forms in table order, skipping repeats. The comparison with the request is
    // therefore strict about order as well as about duplicates.
    QStringList forms;
    for (StressTextCell *cell : cells)
        if (!forms.contains(cell->word()))
            forms << cell->word();
    EXPECT_EQ(asked, forms) << "each form once";
    for (StressTextCell *cell : cells)
        EXPECT_EQ(cell->text(), cell->word().left(1) + QChar(0x0301) + cell->word().mid(1));
}

TEST_F(MorphologyViewsTest, TableCellsKeepTheirPlaceAndTakeTheNewForms)
{
    DeclensionSection section({});
    section.setAnalysisResult(*mvAnalysis(kMvVerb));
    const QList<StressTextCell *> before = section.cells();
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(before.first()->word(), QStringLiteral(u"делаю"));
    // Replaces the text everywhere in the JSON, the lexeme forms included, where делают turns into
    // читают. The number of conjugation cells stays the same, which the comparison of places
    // needs.
    const QByteArray other = QByteArray(kMvVerb).replace("делаю", "читаю");
    section.setAnalysisResult(*mvAnalysis(other.constData()));
    // The lists hold pointers, so equal first entries mean that the same widget was kept and given
    // a new word.
    const QList<StressTextCell *> after = section.cells();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.first(), before.first()) << "the cell at the same place is kept";
    EXPECT_EQ(after.first()->word(), QStringLiteral(u"читаю"));
}

TEST(MorphologyDeclensionCard, RowsFollowTheCaseOrderAndTheNumberKeys)
{
    // Case and number are optional here so that a cell can lack either of them, which is not the
    // same as an empty text.
    const auto cell = [](std::optional<QString> c, std::optional<QString> n, const char16_t *form) {
        DeclensionCell d;
        d.grammaticalCase = std::move(c);
        d.number = std::move(n);
        d.form = QString::fromUtf16(form);
        return d;
    };
    const QString s = QStringLiteral("sing");
    // The cells come out of order on purpose. For nomn the later стол2 replaces стол, and
    // "singular" counts as sing, so стола2 replaces стола. The datv cell has no number and fills
    // neither column, though its row stays. The empty ablt plural is kept as empty text and not
    // turned into a dash. The cell without a case goes last, under 未知.
    const auto rows = DeclensionResultCard::_groupCells({ cell(QStringLiteral("loct"), s, u"о столе"),
        cell(QStringLiteral("nomn"), s, u"стол"), cell(std::nullopt, s, u"?"),
        cell(QStringLiteral("gent"), s, u"стола"), cell(QStringLiteral("nomn"), s, u"стол2"),
        cell(QStringLiteral("gent"), QStringLiteral("singular"), u"стола2"),
        cell(QStringLiteral("datv"), std::nullopt, u"столу"),
        cell(QStringLiteral("ablt"), QStringLiteral("plur"), u"") });
    const auto row = [](const char16_t *c, const char16_t *sing, const char16_t *plur) {
        return _DeclensionRowData{ QString::fromUtf16(c), QString::fromUtf16(sing), QString::fromUtf16(plur) };
    };
    const QList<_DeclensionRowData> expected{ row(u"nomn", u"стол2", u"-"), row(u"gent", u"стола2", u"-"),
        row(u"datv", u"-", u"-"), row(u"ablt", u"-", u""), row(u"loct", u"о столе", u"-"), row(u"未知", u"?", u"-") };
    EXPECT_EQ(rows, expected);

    struct Pos {
        const char *pos;
        bool pronoun;
    };
    // The check accepts names for a pronoun in several languages but not the tag NPRO, unlike the
    // controller's own choice of step.
    for (const Pos &p : { Pos{ "NPRO", false }, Pos{ "PRON", true }, Pos{ "Pronoun", true }, Pos{ "代词", true },
             Pos{ "местоимение", true }, Pos{ "NOUN", false } })
        EXPECT_EQ(DeclensionResultCard::isPronoun(QString::fromUtf8(p.pos)), p.pronoun) << p.pos;
}

TEST_F(MorphologyViewsTest, TheAdjectiveAndVerbCardsNameTheWordOverTheirOwnNote)
{
    // Both results are given without cells, so the cards have just the word and its tag to show.
    AdjectiveDeclensionResult adjective;
    adjective.normalForm = QStringLiteral(u"красивый");
    adjective.pos = QStringLiteral("ADJF");
    VerbConjugationResult verb;
    verb.normalForm = QStringLiteral(u"делать");
    verb.pos = QStringLiteral("INFN");
    AdjectiveDeclensionResultCard adjectiveCard(adjective);
    VerbConjugationResultCard verbCard(verb);
    struct Case {
        const char *name;
        QWidget *card;
        QString title;
        QString subtitle;
        QString note;
        bool italic;
    } cases[] = {
        { "adjective", &adjectiveCard, QStringLiteral(u"形容词变格分析"),
            QStringLiteral(u"原形: красивый | 词性: ADJF"), QStringLiteral(u"详细变格数据加载中..."), false },
        { "verb", &verbCard, QStringLiteral(u"动词全变位分析"), QStringLiteral(u"原形: делать | 词性: INFN"),
            QStringLiteral(u"详细变位表已在核心视图中加载"), true },
    };
    for (const Case &c : cases) {
        QStringList texts;
        // Stays null if no label carries the note, and the ASSERT below then stops the test before
        // the pointer is used.
        QLabel *note = nullptr;
        for (QLabel *label : c.card->findChildren<QLabel *>()) {
            texts << label->text();
            if (label->text() == c.note)
                note = label;
        }
        QStringList expected{ c.title, c.subtitle, c.note };
        // Sorting removes the order of the child widgets from the comparison. The lists must still
        // match in length, so an additional label fails the test.
        texts.sort();
        expected.sort();
        EXPECT_EQ(texts, expected) << c.name;
        ASSERT_TRUE(note) << c.name;
        EXPECT_EQ(note->alignment(), Qt::AlignCenter) << c.name;
        EXPECT_EQ(note->font().italic(), c.italic) << c.name;
    }
}

TEST_F(MorphologyViewsTest, TheMorphologyScreenSwitchesLayoutAbove900AndShowsAVerb)
{
    // The first argument is the window's own desktop class and the second the width. Either is
    // enough: the class wins at 400, and without it the width must exceed 900.
    EXPECT_FALSE(MorphologyAnalysisPage::usesDesktopLayout(false, 900));
    EXPECT_TRUE(MorphologyAnalysisPage::usesDesktopLayout(false, 901));
    EXPECT_TRUE(MorphologyAnalysisPage::usesDesktopLayout(true, 400));

    openPages(QSize(900, 800));
    push(Routes::morphologyAnalysis);
    auto *page = currentPage<MorphologyAnalysisPage>();
    ASSERT_TRUE(page);
    testsupport::spinEvents(20);
    EXPECT_FALSE(page->isDesktopLayout()) << "900 in a window under 1200 is mobile";
    resizeTo(901, 800);
    EXPECT_TRUE(page->isDesktopLayout()) << "901 is desktop";
    EXPECT_FALSE(page->copyButton()->isVisibleTo(page)) << "no copy before a result";
    EXPECT_TRUE(page->helpButton()->isVisibleTo(page));

    morph->on("GET", kMvSmart, Response::json(kMvVerb));
    // The separate conjugation has no cells. The tables found on the card further down must
    // therefore come from the smart analysis.
    morph->on("GET", QStringLiteral("/api/morph/verb-conjugation"),
        Response::json(R"({"normal_form":"делать","pos":"INFN","cells":[]})"));
    morph->on("GET", QStringLiteral("/api/morph/root-aspect-analysis"), Response::json(kMvRoot));
    // Typed key by key so that the field's formatter sees each character. The digit and the
    // exclamation mark are dropped, leaving делать.
    mvType(page->searchBar()->field(), QStringLiteral(u"дел1а!ть"));
    EXPECT_EQ(page->searchBar()->text(), QStringLiteral(u"делать")) << "the formatter drops what is not Cyrillic";
    page->searchBar()->submit();
    auto &controller = find<MorphologyAnalysisController>();
    // A verb run has several requests, and the flag alone could be false before the run has begun.
    // Waiting for the root result as well makes sure the run has really finished.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return controller.rootAspectAnalysisResult() && !controller.isAnalyzing(); }));
    testsupport::spinEvents(30);
    EXPECT_TRUE(page->copyButton()->isVisibleTo(page));
    MorphologyAnalysisWidget *card = page->analysisWidget();
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->declensionSection()->cells().isEmpty()) << "the conjugation tables are drawn";
    EXPECT_TRUE(page->findChild<RootAspectAnalysisResultCard *>());
    EXPECT_TRUE(page->findChild<VerbConjugationResultCard *>());
    EXPECT_TRUE(page->summaryCard());
    QTest::mouseClick(page->copyButton(), Qt::LeftButton);
    testsupport::spinEvents(10);
    // Compared with the controller's text and not with a fixed one, so this checks the button's
    // wiring; the wording is covered by the controller's tests.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), controller.resultText());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral(u"\n\n=== 词根和动词体分析 ===")));

    for (const bool dark : { false, true }) {
        setDark(dark);
        // 1280 reaches the window's desktop class and 420 is below both limits, so each theme is
        // captured in both layouts.
        resizeTo(1280, 860);
        screenshot(QStringLiteral("morphology"),
            dark ? QStringLiteral("analysis_desktop_dark") : QStringLiteral("analysis_desktop_light"));
        resizeTo(420, 900);
        EXPECT_FALSE(page->isDesktopLayout());
        screenshot(QStringLiteral("morphology"),
            dark ? QStringLiteral("analysis_mobile_dark") : QStringLiteral("analysis_mobile_light"));
    }
}

TEST_F(MorphologyViewsTest, TheHelpDialogClosesByItsButton)
{
    openPages(QSize(420, 800));
    push(Routes::morphologyAnalysis);
    auto *page = currentPage<MorphologyAnalysisPage>();
    ASSERT_TRUE(page);
    QTest::mouseClick(page->helpButton(), Qt::LeftButton);
    testsupport::spinEvents(20);
    // Checked before the button is looked up, because topContent() is used next and needs an open
    // dialog.
    ASSERT_TRUE(window->modalLayer()->hasOpen());
    screenshot(QStringLiteral("morphology"), QStringLiteral("help_dialog"));
    QWidget *start = window->modalLayer()->topContent()->findChild<QWidget *>(QStringLiteral("helpStartButton"));
    ASSERT_TRUE(start);
    QTest::mouseClick(start, Qt::LeftButton);
    testsupport::spinEvents(20);
    EXPECT_FALSE(window->modalLayer()->hasOpen());
}

TEST_F(MorphologyViewsTest, TheDeclensionScreenShowsTheTableAndABusyButton)
{
    openPages(QSize(420, 800));
    push(Routes::declension);
    auto *page = currentPage<DeclensionQueryPage>();
    ASSERT_TRUE(page);
    // The request stays open, which holds the page in its busy state for as long as the checks
    // need.
    morph->on("POST", QStringLiteral("/api/analyze"), Response::neverAnswer());
    mvType(page->field(), QStringLiteral(u"меня"));
    QTest::keyClick(page->field(), Qt::Key_Return);
    testsupport::spinEvents(20);
    EXPECT_TRUE(page->searchButton()->isBusy());
    EXPECT_FALSE(page->searchButton()->isEnabled());
    EXPECT_EQ(page->searchButton()->text(), QStringLiteral(u"查询中..."));
    // Moves the test clock 10 seconds on, so the unanswered request is given up without a real
    // wait. The result for меня appears although the server has sent nothing.
    clock->clock.advance(10000);
    ASSERT_TRUE(testsupport::waitUntil([&] { return find<DeclensionQueryController>().result().has_value(); }));
    testsupport::spinEvents(20);
    EXPECT_FALSE(page->searchButton()->isBusy());
    QLabel *summary = page->findChild<QLabel *>(QStringLiteral("declensionSummary"));
    ASSERT_TRUE(summary);
    // The gender is empty for я, and its label stays in the line with nothing after it, which
    // explains the two spaces before the dot.
    EXPECT_EQ(summary->text(), QStringLiteral(u"原型: я · 词性: NPRO · 性:  · 数: sing"));
    for (const bool dark : { false, true }) {
        setDark(dark);
        testsupport::spinEvents(40);
        screenshot(QStringLiteral("morphology"),
            dark ? QStringLiteral("declension_dark") : QStringLiteral("declension_light"));
    }
}

TEST_F(MorphologyViewsTest, TheStressScreenWideAndNarrow)
{
    // Replaces the fixture's batch answer with a fixed one. The three words cover different
    // displays: no stress with low confidence, a stress with high confidence, and a word with two
    // possible stresses.
    stress->on("POST", QStringLiteral("/api/stress/batch"), Response::json(R"({"success":true,"results":[
          {"success":true,"original_word":"я","stressed_word":"я","has_stress":false,"confidence":0.2},
          {"success":true,"original_word":"иду","stressed_word":"иду́","has_stress":true,"confidence":0.95},
          {"success":true,"original_word":"домой","stressed_word":"домо́й","has_stress":true,"confidence":0.5,
           "is_multi_stress":true,"alternatives":["домо́й","до́мой"]}]})"));
    openPages(QSize(1280, 800));
    push(Routes::stress);
    auto *page = currentPage<StressPage>();
    ASSERT_TRUE(page);
    testsupport::spinEvents(20);
    EXPECT_TRUE(page->isWideLayout());
    mvType(page->searchBar()->field(), QStringLiteral(u"я иду домой"));
    page->searchBar()->submit();
    auto &controller = find<StressController>();
    // Three results match the three words typed. The loading flag is awaited too, so that the
    // screenshots do not catch a half-finished state.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return controller.stressResults().size() == 3 && !controller.isLoading(); }));
    testsupport::spinEvents(30);
    EXPECT_FALSE(page->portal()) << "no web page before its tab is shown";
    // Each pass returns to the wide size first, as the one before it ended narrow. After the loop
    // the page is narrow, and the history sheet is opened in that layout.
    for (const bool dark : { false, true }) {
        setDark(dark);
        resizeTo(1280, 800);
        EXPECT_TRUE(page->isWideLayout());
        screenshot(QStringLiteral("morphology"),
            dark ? QStringLiteral("stress_wide_dark") : QStringLiteral("stress_wide_light"));
        resizeTo(420, 860);
        EXPECT_FALSE(page->isWideLayout());
        screenshot(QStringLiteral("morphology"),
            dark ? QStringLiteral("stress_narrow_dark") : QStringLiteral("stress_narrow_light"));
    }
    page->showHistorySheet();
    testsupport::spinEvents(30);
    ASSERT_TRUE(window->modalLayer()->hasOpen());
    EXPECT_TRUE(window->modalLayer()->topContent()->findChild<QWidget *>(QStringLiteral("stressHistoryChips")));
    screenshot(QStringLiteral("morphology"), QStringLiteral("stress_history_sheet"));
    // The tab changes while the history sheet is still open. The sheet is then dismissed and
    // events are run before the portal is expected to exist.
    controller.switchTab(1);
    window->modalLayer()->dismissAll();
    testsupport::spinEvents(30);
    ASSERT_TRUE(page->portal());
    EXPECT_EQ(page->portal()->url(), controller.getGramotaUrl());
    EXPECT_TRUE(page->portal()->fallbackPanel()) << "no web view here: the browser form";
    EXPECT_FALSE(page->portal()->isLoading());
    // Changes the input without starting a search. The page address is derived from the text, and
    // the portal has to take it over by itself.
    controller.setInputText(QStringLiteral(u"hello мир"));
    testsupport::spinEvents(10);
    EXPECT_EQ(page->portal()->url(), controller.getGramotaUrl()) << "the portal follows the input";
    screenshot(QStringLiteral("morphology"), QStringLiteral("stress_portal_tab"));
}

} // namespace

namespace {

TEST_F(MorphologyViewsTest, ThePortalTabWithoutAWebViewInstallsNoHandlerAndLogsNoErrors)
{
    // Qt has no getter for the message handler, but installing one returns the one before it. The
    // handler is read by installing null and is put back at once; the same pair of calls reads it
    // again at the end.
    const QtMessageHandler before = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(before);
    LogCapture log;
    {
        // Two widgets live at the same time and are destroyed at the end of this block, before the
        // handler is read again. A handler left behind by either one, during its life or on
        // destruction, would show up in the comparison.
        GramotaWebViewWidget first(QStringLiteral("https://portal.example/poisk?mode=all"));
        GramotaWebViewWidget second(QStringLiteral("https://portal.example/poisk?mode=all"));
        EXPECT_TRUE(first.fallbackPanel());
        EXPECT_FALSE(first.webViewController());
        EXPECT_FALSE(first.isLoading()) << "nothing will load: no endless loading flag";
        // Without a web view, the new address has to appear in the label of the fallback panel.
        first.setUrl(QStringLiteral("https://portal.example/poisk?query=x&mode=all"));
        QLabel *address = first.findChild<QLabel *>(QStringLiteral("gramotaAddress"));
        ASSERT_TRUE(address);
        EXPECT_EQ(address->text(), QStringLiteral("https://portal.example/poisk?query=x&mode=all"));
        testsupport::spinEvents(10);
    }
    const QtMessageHandler after = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(after);
    EXPECT_EQ(after, before) << "the start-up message handler stays in force";
    EXPECT_EQ(log.countWhere([](const LogCapture::Line &l) { return l.level == LogLevel::error; }), 0);
}

} // namespace
