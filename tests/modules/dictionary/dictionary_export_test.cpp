/*
 * Pins the exact text the dictionary export produces, then the copy action that puts it on the
 * clipboard. The first tests call buildExportText directly with hand-made entries, analyses and
 * stress results and compare the whole string, so spacing, order and omitted blocks are fixed too.
 * The copy tests go through the controller, which needs an open entry and asks the stress server
 * before it writes the text. The last one holds that answer back to check the busy button, the
 * guard against a second copy and the time limit.
 */
#include "modules/dictionary/dictionary_fixture.h"

#include "framework/async.h"
#include "modules/dictionary/widgets/dictionary_result_widget.h"
#include "support/http_answers.h"

#include <QClipboard>
#include <QGuiApplication>

#include <functional>

namespace {

// The smallest entry that yields exactly kHead; the cases add one block each to a fresh copy of
// it.
DictionaryData exportEntry()
{
    DictionaryData d;
    d.type = QStringLiteral("word");
    d.query = QStringLiteral(u"книга");
    d.originalForm = QStringLiteral(u"книга");
    d.translation = QStringLiteral(u"书");
    return d;
}

// A null argument leaves its field unset, which is not the same as an empty string: the export
// decides by it which parts of a row to print. Noun cells omit the gender, adjective cells may
// give it.
DeclensionCell nounCell(const char *c, const char *n, const char *form, const char *g = nullptr)
{
    DeclensionCell cell;
    if (c)
        cell.grammaticalCase = QString::fromLatin1(c);
    if (n)
        cell.number = QString::fromLatin1(n);
    if (g)
        cell.gender = QString::fromLatin1(g);
    cell.form = QString::fromUtf8(form);
    return cell;
}

// Here the form may be null too, which makes a cell that has a tense but nothing to print under
// it.
ConjugationCell verbCell(const char *tense, const char *person, const char *number, const char *form)
{
    ConjugationCell cell;
    if (tense)
        cell.tense = QString::fromLatin1(tense);
    if (person)
        cell.person = QString::fromLatin1(person);
    if (number)
        cell.number = QString::fromLatin1(number);
    if (form)
        cell.form = QString::fromUtf8(form);
    return cell;
}

// By default there is neither an analysis nor a stress result, so only the blocks of the entry
// itself appear.
QString exported(const DictionaryData &d, const SmartAnalysisResult *a = nullptr, std::optional<StressResult> s = {})
{
    return DictionaryController::buildExportText(d, a, s);
}

// Ends with a blank line, because each block closes with one; the expected blocks can therefore be
// appended directly.
const QString kHead = QStringLiteral(u"=== Zorvik词典 ===\n\n单词: книга\n翻译: 书\n\n");

// Each case fills one part of the entry and lists the block expected after the head. An empty
// expectation means the block, heading included, must be missing.
TEST(DictionaryExport, EntryBlocksGolden)
{
    struct Case {
        const char *name;
        std::function<void(DictionaryData &)> change;
        const char16_t *golden; ///< after the head
    };
    const QList<Case> cases = {
        { "nothing more", [](DictionaryData &) {}, u"" },
        { "gender only", [](DictionaryData &d) { d.grammar.gender = QStringLiteral(u"阴性"); },
            u"=== 语法信息 ===\n性别: 阴性\n\n" },
        { "empty part of speech counts",
            [](DictionaryData &d) {
                // Assigning an empty string still sets the field, so its label is printed with
                // nothing after it.
                d.grammar.partOfSpeech = QString();
                d.grammar.grammaticalCase = QStringLiteral(u"一格");
            },
            u"=== 语法信息 ===\n词性: \n格: 一格\n\n" },
        { "table rows",
            [](DictionaryData &d) {
                // The first row has a single cell and is skipped. Of the second row only the first
                // two cells are printed, and the third, x, is ignored.
                d.tables = QList<TableData>{ { QStringLiteral(u"变格"),
                    { { QStringLiteral(u"一格") },
                        { QStringLiteral(u"一格"), QStringLiteral(u"книга"), QStringLiteral("x") } } } };
            },
            u"=== 变格变位 ===\n变格:\n  一格: книга\n\n" },
        { "usage lists",
            [](DictionaryData &d) {
                // The middle one of the three lists is empty and leaves no heading behind.
                d.usage = Usage{ { { QStringLiteral(u"Моя книга"), QStringLiteral(u"我的书") } }, {},
                    { { QStringLiteral("a"), QStringLiteral("b") } } };
            },
            u"=== 用法示例 ===\n俄语: Моя книга\n中文: 我的书\n\n=== 使用场景 ===\n俄语: a\n中文: b\n\n" },
        { "sentence analysis on a word",
            [](DictionaryData &d) {
                // The entry's type is still word, so the analysis is not printed although it is
                // set.
                d.sentenceAnalysis = SentenceAnalysis{ QStringLiteral("t"), {}, {}, {} };
            },
            u"" },
        { "sentence analysis on a sentence",
            [](DictionaryData &d) {
                d.type = QStringLiteral("sentence");
                // The structure is printed before the literal translation, whatever the field
                // order. The empty second field gives no line, unlike the empty part of speech
                // above.
                d.sentenceAnalysis = SentenceAnalysis{ QStringLiteral("t"), QString(), QStringLiteral("s"),
                    { QStringLiteral("i1"), QStringLiteral("i2") } };
            },
            u"=== 句子分析 ===\n句子结构: s\n直译: t\n惯用表达: i1, i2\n\n" },
        { "sentence without analysis", [](DictionaryData &d) { d.type = QStringLiteral("sentence"); }, u"" },
        { "related words",
            [](DictionaryData &d) {
                // Words are joined by commas within a line, and the empty middle list is left out.
                d.relatedWords
                    = RelatedWords{ { QStringLiteral("a"), QStringLiteral("b") }, {}, { QStringLiteral("c") } };
            },
            u"=== 相关词汇 ===\n近义词: a, b\n同源词: c\n\n" },
        { "no related words", [](DictionaryData &d) { d.relatedWords = RelatedWords{}; }, u"" },
        { "etymology and culture",
            [](DictionaryData &d) {
                d.etymology = QStringLiteral("e");
                d.culturalNotes = QString();
            },
            u"=== 词源信息 ===\ne\n\n" },
        { "empty explanation", [](DictionaryData &d) { d.aiExplanation = AIExplanation{}; }, u"=== 详细解释 ===\n\n" },
        { "explanation",
            [](DictionaryData &d) {
                // The two unset fields in the middle are skipped. With no field set, as in the
                // case above, the heading is still printed, whereas empty related words print
                // nothing at all.
                d.aiExplanation = AIExplanation{ QStringLiteral("m"), {}, {}, QStringLiteral("x") };
            },
            u"=== 详细解释 ===\n详细含义: m\n常见错误: x\n\n" },
    };
    for (const Case &c : cases) {
        // A new entry for each case, so that changes do not pile up from row to row.
        DictionaryData d = exportEntry();
        c.change(d);
        EXPECT_EQ(exported(d), kHead + QString::fromUtf16(c.golden)) << c.name;
    }
}

// Checks the headword lines and when the stress line appears, using one successful stress result
// throughout.
TEST(DictionaryExport, HeadwordTranscriptionAndStress)
{
    DictionaryData d = exportEntry();
    d.originalForm.clear();
    d.query = QStringLiteral(u"书");
    d.translation = QStringLiteral(u"книга");
    StressResult stress;
    stress.success = true;
    stress.hasStress = true;
    // U+0301 is a combining accent placed after the vowel it marks, so the stressed word is one
    // code unit longer than the plain one.
    stress.stressedWord = QStringLiteral(u"кни\u0301га");
    // The headword is the Chinese query, and the stress line is left out although a usable result
    // is passed in.
    EXPECT_EQ(exported(d, nullptr, stress), QStringLiteral(u"=== Zorvik词典 ===\n\n单词: 书\n翻译: книга\n\n"));

    d = exportEntry();
    d.pronunciation.transcription = QStringLiteral("[k]");
    EXPECT_EQ(exported(d, nullptr, stress),
        QStringLiteral(u"=== Zorvik词典 ===\n\n单词: книга\n音标: [k]\n翻译: 书\n\n重音标注: кни\u0301га\n\n"));
    // success is still true here, so hasStress alone is enough to suppress the line.
    stress.hasStress = false;
    EXPECT_EQ(
        exported(d, nullptr, stress), QStringLiteral(u"=== Zorvik词典 ===\n\n单词: книга\n音标: [k]\n翻译: 书\n\n"));
}

// Feeds the analysis in mixed order with gaps, unknown tags and duplicates, and fixes how each
// group is sorted, filtered and labelled.
TEST(DictionaryExport, MorphologyGroupsGolden)
{
    SmartAnalysisResult a;
    a.primaryPos = QStringLiteral("NOUN");
    a.analysis.normalForms.normalForms = { QStringLiteral(u"книга") };
    // A known tag is translated, an unknown one such as xx is printed as it stands, and a word
    // without tags gets no brackets.
    a.analysis.posTagging.posTags
        = { { QStringLiteral(u"книга"), QStringLiteral("NOUN"), { QStringLiteral("femn"), QStringLiteral("xx") } },
              { QStringLiteral(u"и"), QStringLiteral("CONJ"), {} } };
    DeclensionResult noun;
    // Eight cells give six lines: the accusative has no number and the last nominative has an
    // empty form, so both are dropped. The rest are put in case order, singular before plural.
    noun.cells = { nounCell("gent", "sing", "книги"), nounCell("nomn", "sing", "книга"),
        nounCell("nomn", "plur", "книги"), nounCell("loct", "sing", "книге"), nounCell("voct", "sing", "книж"),
        nounCell("datv", "sing", "книге"), nounCell("accs", nullptr, "книгу"), nounCell("nomn", "sing", "") };
    a.analysis.comprehensiveChanges.nounDeclension = noun;
    AdjectiveDeclensionResult adjective;
    // The plural cell has no gender, and its row then shows the case alone, without the number.
    adjective.cells = { nounCell("nomn", "sing", "новый", "masc"), nounCell("nomn", "plur", "новые"),
        nounCell("gent", "sing", "нового", "masc") };
    a.analysis.comprehensiveChanges.adjectiveDeclension = adjective;
    VerbConjugationResult verb;
    // Tenses come out as present, past, future, then the cell without a tense under 其他, then
    // unknown tenses in alphabetical order. The future cell has no form, so its heading stands
    // alone. Missing person or number is simply left out of the row.
    verb.cells = { verbCell("past", nullptr, "sing", "читал"), verbCell(nullptr, nullptr, nullptr, "читать"),
        verbCell("pres", "1per", "sing", "читаю"), verbCell("pres", "3per", nullptr, "читает"),
        verbCell("futr", nullptr, nullptr, nullptr), verbCell("zzzz", nullptr, nullptr, "z"),
        verbCell("aaaa", nullptr, nullptr, "a") };
    a.analysis.comprehensiveChanges.verbConjugation = verb;
    // This lexeme and the next share the headword x; the one with more forms, five against three,
    // is printed, with its forms sorted.
    Lexeme three{ QStringLiteral("x"), { { QStringLiteral("c") }, { QStringLiteral("b") }, { QStringLiteral("a") } } };
    Lexeme five{ QStringLiteral("x"),
        { { QStringLiteral("e") }, { QStringLiteral("d") }, { QStringLiteral("c") }, { QStringLiteral("b") },
            { QStringLiteral("a") } } };
    // Its only form is empty, so y gets no heading.
    Lexeme empty{ QStringLiteral("y"), { { QString() } } };
    Lexeme many{ QStringLiteral("z"), {} };
    // Two-digit padding makes alphabetical order match numeric order. The extra f00 appended below
    // is a duplicate, so 23 forms remain and are printed in rows of ten, ten and three.
    for (int i = 0; i < 23; ++i)
        many.lexemeForms.append({ QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')) });
    many.lexemeForms.append({ QStringLiteral("f00") });
    a.analysis.stemLexeme.lexemes = { three, empty, five, many };

    const QString golden = kHead
        + QStringLiteral(u"=== 形态学分析 ===\n"
                         "词性: 名词\n"
                         "原形: книга\n"
                         "词性标注:\n"
                         "  книга (阴性, xx)\n"
                         "  и\n"
                         "名词变格:\n"
                         "  一格 单数: книга\n"
                         "  一格 复数: книги\n"
                         "  二格 单数: книги\n"
                         "  三格 单数: книге\n"
                         "  六格 单数: книге\n"
                         "  呼格 单数: книж\n"
                         "形容词变格:\n"
                         "  一格 阳性 单数: новый\n"
                         "  一格: новые\n"
                         "  二格 阳性 单数: нового\n"
                         "动词变位:\n"
                         "  现在时:\n"
                         "    第一人称 单数: читаю\n"
                         "    第三人称: читает\n"
                         "  过去时:\n"
                         "    单数: читал\n"
                         "  将来时:\n"
                         "  其他:\n"
                         "    читать\n"
                         "  aaaa:\n"
                         "    a\n"
                         "  zzzz:\n"
                         "    z\n"
                         "词干词族:\n"
                         "  x:\n"
                         "    a, b, c, d, e\n"
                         "  z:\n"
                         "    f00, f01, f02, f03, f04, f05, f06, f07, f08, f09\n"
                         "    f10, f11, f12, f13, f14, f15, f16, f17, f18, f19\n"
                         "    f20, f21, f22\n"
                         "\n");
    EXPECT_EQ(exported(exportEntry(), &a), golden);

    // Equal counts keep the first lexeme.
    SmartAnalysisResult b;
    // Both lexemes have three forms, so a, b, c from the first one is kept. The result has no
    // other data, and the remaining groups, headings included, are absent.
    Lexeme other{ QStringLiteral("x"), { { QStringLiteral("q") }, { QStringLiteral("r") }, { QStringLiteral("s") } } };
    b.analysis.stemLexeme.lexemes = { three, other };
    EXPECT_EQ(
        exported(exportEntry(), &b), kHead + QStringLiteral(u"=== 形态学分析 ===\n词干词族:\n  x:\n    a, b, c\n\n"));
}

using DictionaryCopyTest = testsupport::DictionaryTest;

TEST_F(DictionaryCopyTest, CopyNeedsAnEntryAndPutsTheTextOnTheClipboard)
{
    DictionaryController &c = controller();
    // No word has been looked up yet, so there is nothing to copy.
    runTask(c.copyAllContent());
    EXPECT_EQ(toasts(QStringLiteral(u"没有可复制的内容")), 1);

    stress->on("POST", QStringLiteral("/api/stress"),
        testsupport::Response::json(
            R"({"success":true,"original_word":"книга","stressed_word":"кни́га","has_stress":true})"));
    answerSearch(Json::array({ testsupport::dictItem("книга", "书") }));
    runTask(c.queryContent(QStringLiteral(u"книга")));
    runTask(c.copyAllContent());
    // Only the start is compared: head and stress line are fixed, whatever follows them is left
    // open.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(kHead + QStringLiteral(u"重音标注: кни́га\n\n")));
    EXPECT_EQ(toasts(QStringLiteral(u"已复制所有内容到剪贴板")), 1);
    // Lookup and copy together send a single stress request.
    EXPECT_EQ(stress->requestCount("POST", QStringLiteral("/api/stress")), 1);
}

// A copy waits for the stress answer only up to copyStressLimitMs. Until then the button shows a
// busy mark and a second copy does nothing; at the limit the text is copied without the stress
// line.
TEST_F(DictionaryCopyTest, ASlowStressLookupShowsABusyButtonRunsOnceAndCopiesWithoutStressAtTheLimit)
{
    DictionaryController &c = controller();
    stress->on("POST", QStringLiteral("/api/stress"),
        testsupport::Response::json(
            R"({"success":true,"original_word":"книга","stressed_word":"кни́га","has_stress":true})")
            .withDelay(1500));
    testsupport::HttpAnswers answers;
    answerSearch(Json::array({ testsupport::dictItem("книга", "书") }));
    runTask(c.queryContent(QStringLiteral(u"книга")));
    // Emptied so that text from an earlier copy cannot satisfy the clipboard checks at the end.
    QGuiApplication::clipboard()->clear();
    DictionaryResultInputs inputs;
    inputs.entry = c.dictionaryData();
    DictionaryResultWidget view(inputs);
    view.resize(420, 800);
    QWidget *button = view.findChild<QWidget *>(QStringLiteral("copyButton"));
    QWidget *busy = view.findChild<QWidget *>(QStringLiteral("copyBusy"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(busy, nullptr);
    // isVisibleTo asks whether the part would show if the view did, so the view itself need not be
    // on screen.
    EXPECT_TRUE(button->isVisibleTo(&view));
    EXPECT_FALSE(busy->isVisibleTo(&view));

    // Started without waiting, because the test has to look at the widgets while the copy is still
    // pending.
    fw::fireAndForget(c.copyAllContent(), QStringLiteral("test"));
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return stress->requestCount("POST", QStringLiteral("/api/stress")) == 1; }));
    EXPECT_TRUE(c.isCopying());
    EXPECT_TRUE(busy->isVisibleTo(&view)) << "the button shows the wait";
    EXPECT_FALSE(button->isVisibleTo(&view));
    screenshot(QStringLiteral("dictionary"), QStringLiteral("copy_busy_light"), &view);
    {
        // The same inputs are used for a second view created in the middle of the wait, so the
        // busy mark has to come from the controller's current state and not from a change the view
        // has seen.
        setDark(true);
        DictionaryResultWidget darkView(inputs);
        darkView.resize(420, 800);
        QWidget *darkBusy = darkView.findChild<QWidget *>(QStringLiteral("copyBusy"));
        ASSERT_NE(darkBusy, nullptr);
        EXPECT_TRUE(darkBusy->isVisibleTo(&darkView)) << "a view built during the wait shows it too";
        screenshot(QStringLiteral("dictionary"), QStringLiteral("copy_busy_dark"), &darkView);
        setDark(false);
    }
    // A theme change builds the view again: find its parts anew.
    button = view.findChild<QWidget *>(QStringLiteral("copyButton"));
    busy = view.findChild<QWidget *>(QStringLiteral("copyBusy"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(busy, nullptr);
    // Returns while the first copy is still waiting, and must not start a lookup of its own.
    runTask(c.copyAllContent());
    testsupport::spinEvents(20);
    EXPECT_EQ(stress->requestCount("POST", QStringLiteral("/api/stress")), 1) << "one lookup at a time";

    // One millisecond short of the limit nothing may have been copied; the next step of 1 reaches
    // it exactly.
    clock->clock.advance(DictionaryController::copyStressLimitMs - 1);
    testsupport::spinEvents(20);
    EXPECT_EQ(toasts(QStringLiteral(u"已复制所有内容到剪贴板")), 0);
    clock->clock.advance(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return toasts(QStringLiteral(u"已复制所有内容到剪贴板")) == 1; }));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(kHead));
    EXPECT_FALSE(QGuiApplication::clipboard()->text().contains(QStringLiteral(u"重音标注"))) << "copied without stress";
    EXPECT_FALSE(c.isCopying());
    EXPECT_TRUE(button->isVisibleTo(&view));
    EXPECT_FALSE(busy->isVisibleTo(&view));
    // The abandoned lookup ends before the controller goes with the test.
    EXPECT_TRUE(answers.waitFor(QStringLiteral("/api/stress"), 1));
}

} // namespace
