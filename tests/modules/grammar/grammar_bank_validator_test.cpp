/*
 * Feeds hand-made lists and manifest entries to GrammarBankValidator and compares the problems it
 * reports with the exact rule or text expected. The work falls into three stages: parseList()
 * turns bytes into questions and leaves out broken ones, checkShape() holds parsed questions
 * against a shape, and checkManifestEntry() checks that an entry agrees with itself before any
 * question exists. Most tests are tables in which a row breaks one rule, next to a valid case that
 * must stay silent. Problems are compared as text made of file, list, question id, rule and
 * detail, so a change of wording in the validator shows up here.
 */
#include "modules/grammar/grammar_fixture.h"
#include "modules/grammar/services/grammar_bank_validator.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

const QString kValFile = QStringLiteral("bank_a/topic.json");
// Has to equal the name that valListBytes() writes into the file, because parseList() reports a
// file that names another list.
const QString kValList = QStringLiteral("bank_a/topic");

QByteArray valListBytes(const Json &questions)
{
    // The list name is fixed here, so a test of a misnamed file changes the name it asks for and
    // leaves the bytes alone.
    return QByteArray::fromStdString(Json{ { "list", "bank_a/topic" }, { "questions", questions } }.dump());
}

QStringList valTexts(const QList<GrammarBankProblem> &problems)
{
    QStringList out;
    for (const GrammarBankProblem &p : problems)
        out << p.text();
    return out;
}

// A valid question with id "t_" and the number n. Tests start from it and damage one field, so the
// damage is the only source of problems.
Json valQuestion(int n, int correct = 0)
{
    return GrammarFixtureBanks::question("t", n, "topic", correct);
}

} // namespace

TEST(GrammarBankValidatorTest, EachBrokenQuestionIsLeftOutAndNamedWithFileListIdAndRule)
{
    struct Case {
        const char *what;
        // Edits a valid question in place; each row makes a single change, so the rule reported
        // can be traced to it.
        std::function<void(Json &)> breakIt;
        QString rule;
    };
    // Several rows sit right at a limit. With four options the valid indexes are 0 to 3, so 4 is
    // the first one too high and -1 the first too low. The value 1.0 is refused although it equals
    // a whole number, because the JSON type counts and not just the value. An explanation of two
    // spaces is treated as empty, so the length alone doesn't decide.
    const Case cases[] = {
        { "three options",
            [](Json &q) {
                q["options"] = { "a", "b", "c" };
            },
            QStringLiteral("2 or 4 options") },
        { "one option", [](Json &q) { q["options"] = { "a" }; }, QStringLiteral("2 or 4 options") },
        { "index past the options", [](Json &q) { q["correctIndex"] = 4; },
            QStringLiteral("correct index within the options") },
        { "negative index", [](Json &q) { q["correctIndex"] = -1; },
            QStringLiteral("correct index within the options") },
        { "index given as a real number", [](Json &q) { q["correctIndex"] = 1.0; },
            QStringLiteral("field correctIndex is a whole number") },
        { "empty explanation", [](Json &q) { q["explanation"] = "  "; }, QStringLiteral("no empty field") },
        { "missing explanation", [](Json &q) { q.erase("explanation"); }, QStringLiteral("field explanation is text") },
        { "empty option", [](Json &q) { q["options"][2] = ""; }, QStringLiteral("no empty field") },
        { "an option twice", [](Json &q) { q["options"][3] = q["options"][1]; }, QStringLiteral("distinct options") },
        { "topic id a number", [](Json &q) { q["topicId"] = 7; }, QStringLiteral("field topicId is text") },
        { "options not a list", [](Json &q) { q["options"] = "a, b"; },
            QStringLiteral("field options is a list of texts") },
    };
    for (const Case &c : cases) {
        Json broken = valQuestion(2);
        c.breakIt(broken);
        // The broken question stands between two good ones, which shows that parsing goes on after
        // it and that the order of the others is kept.
        const auto parsed = GrammarBankValidator::parseList(
            kValFile, kValList, valListBytes({ valQuestion(1), broken, valQuestion(3) }));
        ASSERT_EQ(parsed.questions.size(), 2) << c.what;
        EXPECT_EQ(parsed.questions[0].id(), QStringLiteral("t_1")) << c.what;
        EXPECT_EQ(parsed.questions[1].id(), QStringLiteral("t_3")) << c.what << ": the rest of the list stays";
        ASSERT_FALSE(parsed.problems.isEmpty()) << c.what;
        // Only the first problem is compared, so a row may cause further ones without failing
        // here. The rule must therefore be found before any that follow from it.
        const GrammarBankProblem &p = parsed.problems.first();
        EXPECT_EQ(p.rule, c.rule) << c.what;
        EXPECT_TRUE(p.text().startsWith(QStringLiteral("bank_a/topic.json list bank_a/topic question t_2: ") + c.rule))
            << c.what << ": " << p.text().toStdString();
    }
}

TEST(GrammarBankValidatorTest, RepeatedIdsAndUnknownFieldsAreReported)
{
    Json typo = valQuestion(3);
    // A misspelt extra key beside the correct "explanation". The question is complete without it,
    // so it is reported but still served.
    typo["explaination"] = "typo";
    const auto parsed
        = GrammarBankValidator::parseList(kValFile, kValList, valListBytes({ valQuestion(1), valQuestion(1), typo }));
    const QStringList texts = valTexts(parsed.problems);
    // Two problems but only one question lost: a repeated id removes the later question, an
    // unknown field removes none. Three go in and two come out.
    ASSERT_EQ(texts.size(), 2) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("question t_1: ids are unique in a list")));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("question t_3: known fields only: unknown field \"explaination\"")));
    EXPECT_EQ(parsed.questions.size(), 2) << "the second t_1 is left out";
}

TEST(GrammarBankValidatorTest, AnUnreadableFileGivesNoQuestionsAndSaysWhy)
{
    // Used twice: its first half serves as the truncated file, and the whole of it as a readable
    // file requested under the wrong name.
    const QByteArray good = valListBytes({ valQuestion(1), valQuestion(2) });
    struct Case {
        const char *what;
        QByteArray bytes;
        QString rule;
    };
    // The first three rows fail while the JSON is read, the last one only after that, because it
    // is valid JSON without the array. The rules differ so that a maintainer can tell a damaged
    // file from one of the wrong form.
    const Case cases[] = {
        { "truncated", good.left(good.size() / 2), QStringLiteral("readable JSON") },
        { "malformed", QByteArray("{\"list\": \"bank_a/topic\", \"questions\": [ {,} ]}"),
            QStringLiteral("readable JSON") },
        { "empty file", QByteArray(), QStringLiteral("readable JSON") },
        { "no questions array", QByteArray("{\"list\": \"bank_a/topic\"}"),
            QStringLiteral("a list file is an object with a \"questions\" array") },
    };
    for (const Case &c : cases) {
        const auto parsed = GrammarBankValidator::parseList(kValFile, kValList, c.bytes);
        EXPECT_TRUE(parsed.questions.isEmpty()) << c.what;
        // Exactly one problem, so an unreadable file must not also be reported for what it then
        // lacks, such as its questions.
        ASSERT_EQ(parsed.problems.size(), 1) << c.what;
        EXPECT_EQ(parsed.problems[0].rule, c.rule) << c.what;
        EXPECT_EQ(parsed.problems[0].file, kValFile) << c.what;
    }
    // The bytes say "bank_a/topic" while "bank_a/other" is asked for, which catches a file copied
    // or renamed without changing its content.
    const auto misnamed = GrammarBankValidator::parseList(kValFile, QStringLiteral("bank_a/other"), good);
    ASSERT_EQ(misnamed.problems.size(), 1);
    EXPECT_EQ(misnamed.problems[0].rule, QStringLiteral("the file names its list"));
}

namespace {

// Four questions: t_1 choose (index 0), t_2 judge with two options (index 1), t_3 fill-in with a
// gap (index 2), t_4 translate whose last option is a catch-all (index 3).
QList<GrammarQuestion> valShapeList()
{
    // Positions in the shapes below count from 1, so position 1 is t_1, while right-answer indexes
    // and the indexes of this list count from 0. Each question has a different right index, which
    // makes the spread over all four places 1/1/1/1 and lets a shifted index show.
    return {
        GrammarQuestion("t_1", "topic", "选择：一", { "a", "b", "c", "d" }, 0, "e"),
        GrammarQuestion("t_2", "topic", "判断：二", { "正确", "错误" }, 1, "e"),
        GrammarQuestion("t_3", "topic", "填空：三 _____", { "a", "b", "c", "d" }, 2, "e"),
        GrammarQuestion("t_4", "topic", "翻译：四", { "a", "b", "c", "以上都可以" }, 3, "e"),
    };
}

// Without a lookup, only relations inside the list itself can be followed; tests that compare with
// another list pass their own.
QStringList valShapeProblems(const Json &shape, const GrammarBankValidator::ListLookup &lookup = {})
{
    return valTexts(GrammarBankValidator::checkShape(kValFile, kValList, valShapeList(), shape, lookup));
}

} // namespace

TEST(GrammarBankValidatorTest, AListThatKeepsItsShapePasses)
{
    // Every rule agrees with valShapeList(). The four-option questions t_1, t_3 and t_4 have right
    // indexes 0, 2 and 3, giving [1, 0, 1, 1]; the two-option t_2 has index 1, giving [0, 1];
    // together they make [1, 1, 1, 1]. The null in "correctIndexes" leaves position 4 unchecked
    // there, though "correctAt" still demands index 3. The second block covers positions 3 and 4,
    // so its numbering starts at 3 and its spread is [0, 0, 1, 1].
    const Json shape = Json::parse(R"({
        "count": 4, "prefix": "t", "first": 1, "topicId": "topic", "four": 3, "two": 1,
        "correct4": [1, 0, 1, 1], "correct2": [0, 1], "correctAll": [1, 1, 1, 1],
        "correctIndexes": [0, 1, 2, null], "correctAt": {"2": [3]}, "correctOptions": {"4": "以上都可以"},
        "stems": {"选择": 1, "填空": 1, "判断": 1, "翻译": 1, "other": 0}, "stemColon": true,
        "cycles": [{"from": 1, "to": 4, "kinds": ["选择", "判断", "填空", "翻译"]}],
        "twoOptionsAt": [2], "twoOptionPairs": [["正确", "错误"]], "twoOptionsIffJudge": true,
        "catchAll": {"options": ["以上都可以"], "place": "last", "at": [4]}, "gapCount": 1, "fillInOneGap": true,
        "twoOptionPairCounts": [{"pair": ["正确", "错误"], "count": 1, "at": [2]}, {"pair": ["对", "错"], "count": 0}],
        "stemOpenings": {"1": "选择：一", "2": "判断："},
        "blocks": [{"from": 1, "to": 2, "prefix": "t", "first": 1, "topicId": "topic", "four": 1, "two": 1},
                   {"from": 3, "to": 4, "prefix": "t", "first": 3, "topicId": "topic", "correct4": [0, 0, 1, 1]}]
    })");
    const QStringList problems = valShapeProblems(shape);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

TEST(GrammarBankValidatorTest, EachBrokenShapeRuleIsNamed)
{
    // Each shape states one demand that valShapeList() doesn't meet, so the list stays the same
    // and only the expectation is wrong.
    struct Case {
        const char *shape;
        QString expected; // a part of the one problem text
    };
    // Some expected texts come from a small sum. A block with "first": 2 wants t_2 at position 1.
    // With "correctAt" {"0": [1]} and "othersCorrect" 0, position 1 is fine, but t_2 at position 2
    // has index 1 and is reported as not named. A pair count of 0 combined with a place fails at
    // that place, because naming it demands the pair there. Where a stem is quoted it may be cut,
    // so one text shows three of the five underscores.
    const Case cases[] = {
        { R"({"count": 5})", QStringLiteral("list bank_a/topic: number of questions: 4, expected 5") },
        { R"({"prefix": "u"})",
            QStringLiteral(
                "question t_1: ids are the prefix and a number counted in list order: position 1 should be \"u_1\"") },
        { R"({"blocks": [{"from": 1, "to": 4, "prefix": "t", "first": 2}]})", QStringLiteral("should be \"t_2\"") },
        { R"({"topicId": "other"})", QStringLiteral("topic id of the block") },
        { R"({"four": 4})", QStringLiteral("four-option questions: list: 3, expected 4") },
        { R"({"correct4": [3, 0, 0, 0]})",
            QStringLiteral("spread of right answers (four options, index 0/1/2/3): list: 1/0/1/1, expected 3/0/0/0") },
        { R"({"correct2": [1, 0]})", QStringLiteral("spread of right answers (two options, index 0/1)") },
        { R"({"correctIndexes": [0, 1, 2, 0]})",
            QStringLiteral("question t_4: right answer at its place: index 3, expected 0") },
        { R"({"correctAt": {"0": [1]}, "othersCorrect": 0})",
            QStringLiteral("question t_2: right answer at its place: index 1, expected 0 (not a named position)") },
        { R"({"correctOptions": {"1": "b"}})",
            QStringLiteral("question t_1: right option text: \"a\", expected \"b\"") },
        { R"({"stems": {"选择": 2}})", QStringLiteral("stem kinds: 1 \"选择\" stems, expected 2") },
        { R"({"cycles": [{"kinds": ["选择", "填空", "判断", "翻译"]}]})",
            QStringLiteral("question t_2: stem kind cycle: position 2 is \"判断\", the cycle gives \"填空\"") },
        { R"({"twoOptionsAt": [3]})", QStringLiteral("two-option places") },
        { R"({"twoOptionPairs": [["对", "错"]]})", QStringLiteral("question t_2: two-option pairs") },
        { R"({"catchAll": {"options": ["a"], "place": "last"}})",
            QStringLiteral("catch-all options stand last: \"a\" is option 0") },
        { R"({"catchAll": {"options": ["以上都可以"], "place": "last", "at": [1, 4]}})",
            QStringLiteral(
                "question t_1: catch-all options in the named questions only: position 1 should offer one") },
        { R"({"catchAll": {"options": ["以上都可以"], "place": "last", "at": []}})",
            QStringLiteral("question t_4: catch-all options in the named questions only: position 4 offers one") },
        { R"({"gapCount": 2})", QStringLiteral("stems with a gap") },
        { R"({"fillInOneGap": {"exceptAt": {"3": 2}}})",
            QStringLiteral("question t_3: a fill-in stem holds one gap: 1 gaps, expected 2") },
        { R"({"twoOptionPairCounts": [{"pair": ["对", "错"], "count": 1}]})",
            QStringLiteral("list bank_a/topic: two-option pair counts: 0 \"对/错\", expected 1") },
        { R"({"twoOptionPairCounts": [{"pair": ["正确", "错误"], "count": 1, "at": [3]}]})",
            QStringLiteral("question t_2: two-option pair at its places: position 2 carries \"正确/错误\", not a named "
                           "place") },
        { R"({"twoOptionPairCounts": [{"pair": ["对", "错"], "count": 0, "at": [2]}]})",
            QStringLiteral("question t_2: two-option pair at its places: position 2 should carry \"对/错\"") },
        { R"({"stemOpenings": {"1": "选择正确项"}})",
            QStringLiteral("question t_1: stem opens as named: \"选择：一\" should open with \"选择正确项\"") },
        { R"({"stemOpenings": {"3": ""}})",
            QStringLiteral("question t_3: stem opens as named: \"填空：三 ___\" should open with no kind") },
        { R"({"ids": ["t_1", "t_2", "x", "t_4"]})", QStringLiteral("question t_3: ids as listed") },
        { R"({"count": "four"})", QStringLiteral("manifest entry readable") },
    };
    for (const Case &c : cases) {
        const QStringList problems = valShapeProblems(Json::parse(c.shape));
        EXPECT_GE(problems.size(), 1) << c.shape;
        // Only the first problem is compared. A swapped cycle, for example, breaks positions 2 and
        // 3, and the row names position 2. The emptiness test comes first because first() must not
        // be called on an empty list.
        EXPECT_TRUE(!problems.isEmpty() && problems.first().contains(c.expected))
            << c.shape << "\n got: " << problems.join(QLatin1Char('\n')).toStdString();
    }
    QList<GrammarQuestion> twoGaps = valShapeList();
    // The same stem with a second gap. The plain rule reports it once, and an exception for
    // position 3 accepts it. The number in the exception is an exact demand and not an upper
    // limit: in the table above, the one-gap stem fails against the same exception.
    twoGaps[2] = GrammarQuestion("t_3", "topic", "填空：三 _____ и _____", { "a", "b", "c", "d" }, 2, "e");
    const Json oneGap = Json::parse(R"({"fillInOneGap": true})");
    EXPECT_EQ(GrammarBankValidator::checkShape(kValFile, kValList, twoGaps, oneGap, {}).size(), 1);
    const Json twoAllowed = Json::parse(R"({"fillInOneGap": {"exceptAt": {"3": 2}}})");
    EXPECT_TRUE(GrammarBankValidator::checkShape(kValFile, kValList, twoGaps, twoAllowed, {}).isEmpty())
        << "a fill-in named with two gaps may hold two";
    // An object with no exceptions has to act like the plain true, and the list passes since t_2
    // is both its only judgement stem and its only two-option question.
    const QStringList judge = valShapeProblems(Json::parse(R"({"twoOptionsIffJudge": {"exceptAt": []}})"));
    EXPECT_EQ(judge, QStringList{});
    QList<GrammarQuestion> fourOptionJudge = valShapeList();
    // Breaks the rule from the other side: a judgement stem with four options. The rule works in
    // both directions, so this is as wrong as two options on another kind of stem.
    fourOptionJudge[0] = GrammarQuestion("t_1", "topic", "判断：一", { "a", "b", "c", "d" }, 0, "e");
    const auto iff = GrammarBankValidator::checkShape(
        kValFile, kValList, fourOptionJudge, Json::parse(R"({"twoOptionsIffJudge": true})"), {});
    ASSERT_EQ(iff.size(), 1);
    EXPECT_EQ(iff[0].rule.toStdString(), "two options exactly on judgement stems");
    const auto excepted = GrammarBankValidator::checkShape(
        kValFile, kValList, fourOptionJudge, Json::parse(R"({"twoOptionsIffJudge": {"exceptAt": [1]}})"), {});
    EXPECT_TRUE(excepted.isEmpty()) << "a listed exception is allowed";
}

TEST(GrammarBankValidatorTest, AStemMustOpenWithItsKindAndAFullWidthColon)
{
    // The stem counts are included to show that they are looser than the colon rule: they look at
    // how a stem begins and not at what follows the kind.
    const Json shape = Json::parse(R"({"stemColon": true, "stems": {"选择": 1, "判断": 1, "填空": 1, "翻译": 1}})");
    QList<GrammarQuestion> qs = valShapeList();
    // Has the full-width colon, but extra words stand between it and the kind. The next stem has
    // the kind alone, followed by an ASCII colon.
    qs[0] = GrammarQuestion("t_1", "topic", "选择正确的词：一", { "a", "b", "c", "d" }, 0, "e");
    qs[1] = GrammarQuestion("t_2", "topic", "判断:二", { "正确", "错误" }, 1, "e");
    const auto problems = GrammarBankValidator::checkShape(kValFile, kValList, qs, shape, {});
    EXPECT_EQ(valTexts(problems),
        (QStringList{ QStringLiteral("bank_a/topic.json list bank_a/topic question t_1: stems open with a kind and a "
                                     "full-width colon: \"选择正确的词\""),
            QStringLiteral("bank_a/topic.json list bank_a/topic question t_2: stems open with a kind and a "
                           "full-width colon: \"判断:二\"") }))
        << "both still count as their kind, so only this rule tells them";
    // Four problems in all: the two from before, a third colon problem for t_4, and a count of 0
    // translation stems where 1 is expected.
    qs[3] = GrammarQuestion("t_4", "topic", "四", { "a", "b", "c", "以上都可以" }, 3, "e");
    EXPECT_EQ(GrammarBankValidator::checkShape(kValFile, kValList, qs, shape, {}).size(), 4)
        << "a stem without a kind breaks the colon rule and the stem count";
}

TEST(GrammarBankValidatorTest, AStemNamedWithALongerPrefixMustOpenWithExactlyThatPrefix)
{
    // An exception here replaces the demand for position 1 and doesn't merely lift it. The other
    // positions keep the plain rule of kind and colon.
    const Json shape = Json::parse(R"({"stemColon": {"exceptAt": {"1": "选择正确的词："}}})");
    QList<GrammarQuestion> qs = valShapeList();
    EXPECT_EQ(valTexts(GrammarBankValidator::checkShape(kValFile, kValList, qs, shape, {})),
        QStringList{ QStringLiteral("bank_a/topic.json list bank_a/topic question t_1: stem opens with its named "
                                    "longer prefix: \"选择：一\", expected \"选择正确的词：\"") })
        << "the plain kind is not enough where the longer prefix is named";
    qs[0] = GrammarQuestion("t_1", "topic", "选择正确的词：一", { "a", "b", "c", "d" }, 0, "e");
    EXPECT_EQ(valTexts(GrammarBankValidator::checkShape(kValFile, kValList, qs, shape, {})), QStringList{});
    // The longer form is allowed by position and not in general, so a similar stem at position 2
    // is reported under the ordinary colon rule.
    qs[1] = GrammarQuestion("t_2", "topic", "判断正确的词：二", { "正确", "错误" }, 1, "e");
    const auto elsewhere = GrammarBankValidator::checkShape(kValFile, kValList, qs, shape, {});
    ASSERT_EQ(elsewhere.size(), 1) << "a longer prefix at a place not named still breaks the colon rule";
    EXPECT_EQ(elsewhere[0].questionId, QStringLiteral("t_2"));
    EXPECT_EQ(elsewhere[0].rule, QStringLiteral("stems open with a kind and a full-width colon"));
}

TEST(GrammarBankValidatorTest, SameAsComparesTheNamedFieldsWithTheOtherList)
{
    QList<GrammarQuestion> other = valShapeList();
    const Json shape = Json::parse(R"({"sameAs": [{"list": "bank_a/other", "from": 1, "to": 2, "otherFrom": 1,
                                        "fields": ["question", "options", "correctIndex"]}]})");
    // Returns a pointer to the captured list, not a copy, so the change made to it further down is
    // seen by the next check. A null result means that the list isn't available.
    auto lookup = [&](const QString &name) -> const QList<GrammarQuestion> * {
        return name == QStringLiteral("bank_a/other") ? &other : nullptr;
    };
    EXPECT_EQ(valShapeProblems(shape, lookup), QStringList{});
    // Stem and options still match t_2, and only the right index differs, 0 against 1. The other
    // topic id causes no problem because "topicId" isn't among the compared fields.
    other[1] = GrammarQuestion("o_2", "other", "判断：二", { "正确", "错误" }, 0, "e");
    const QStringList problems = valShapeProblems(shape, lookup);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(
        problems[0].contains(QStringLiteral("question t_2: same as bank_a/other: correctIndex differs from \"o_2\"")));
    // A null from the lookup skips the relation without a problem, so a list can state its
    // relation before the other one exists.
    EXPECT_EQ(valShapeProblems(shape, [](const QString &) { return nullptr; }), QStringList{})
        << "a relation to a list not yet written waits";
    // Compares position 3 with position 1 of the same list. Their stems differ, which gives the
    // one problem.
    const Json self
        = Json::parse(R"({"sameAs": [{"list": "", "from": 3, "to": 3, "otherFrom": 1, "fields": ["question"]}]})");
    EXPECT_EQ(valShapeProblems(self).size(), 1) << "a relation inside the list itself";
    // "explanationDiffersAt" turns the comparison round for position 3: both explanations are "e",
    // and being equal is now the fault.
    const Json differs = Json::parse(R"({"sameAs": [{"list": "", "from": 3, "to": 3, "otherFrom": 1,
                                         "fields": ["explanation"], "explanationDiffersAt": [3]}]})");
    EXPECT_EQ(valShapeProblems(differs).size(), 1) << "t_3 and t_1 share their explanation where it should differ";
}

// Works on the entry alone, with no questions passed in, so a wrong sum in the manifest is found
// while the list is still pending.
TEST(GrammarBankValidatorTest, AManifestEntryMustAddUpBeforeItsListIsWritten)
{
    struct Case {
        const char *shape;
        QString rule; // empty: the entry adds up
    };
    // The first entry adds up: 24 + 6 = 30 options, 9 + 9 + 5 + 1 = 24, 6 + 0 = 6, stems 9 + 9 + 6
    // + 6 = 30, and six two-option places. The later sums miss by a little, such as 10 + 10 + 9 +
    // 0 = 29 against 30. Positions run from 1 to the count, so with 6 questions both 0 and 7 fall
    // outside. Blocks may leave no hole, as position 31 does here, and must add up themselves: 31
    // to 50 is 20 questions, but 15 + 4 is 19.
    const Case cases[] = {
        { R"({"status": "pending", "count": 30, "four": 24, "two": 6, "correct4": [9, 9, 5, 1], "correct2": [6, 0],
             "stems": {"选择": 9, "填空": 9, "判断": 6, "翻译": 6}, "twoOptionsAt": [3, 7, 11, 15, 19, 23]})",
            {} },
        { R"({"status": "pending"})", QStringLiteral("a manifest entry gives its count") },
        { R"({"count": 30, "countt": 30})", QStringLiteral("known manifest keys only") },
        { R"({"count": 30, "four": 24, "two": 5})", QStringLiteral("four and two options add up to the count") },
        { R"({"count": 30, "correctAll": [10, 10, 9, 0]})",
            QStringLiteral("the spread of right answers adds up to the count") },
        { R"({"count": 30, "four": 24, "correct4": [9, 9, 5, 0]})",
            QStringLiteral("the four-option spread adds up to the four-option count") },
        { R"({"count": 30, "two": 6, "correct2": [5, 0]})",
            QStringLiteral("the two-option spread adds up to the two-option count") },
        { R"({"count": 30, "stems": {"选择": 9, "填空": 9}})", QStringLiteral("stem counts add up to the count") },
        { R"({"count": 30, "two": 6, "twoOptionsAt": [3, 7]})",
            QStringLiteral("two-option places match the two-option count") },
        { R"({"count": 6, "correctIndexes": [0, 1]})", QStringLiteral("one right index per question") },
        { R"({"count": 6, "correctAt": {"1": [7]}})", QStringLiteral("named positions lie inside the list") },
        { R"({"count": 6, "catchAll": {"options": ["以上都可以"], "at": [0]}})",
            QStringLiteral("named positions lie inside the list") },
        { R"({"count": 6, "fillInOneGap": {"exceptAt": {"9": 2}}})",
            QStringLiteral("named positions lie inside the list") },
        { R"({"count": 6, "twoOptionPairCounts": [{"pair": ["对", "错"], "count": 1, "at": [7]}]})",
            QStringLiteral("named positions lie inside the list") },
        { R"({"count": 6, "stemOpenings": {"0": ""}})", QStringLiteral("named positions lie inside the list") },
        { R"({"count": 6, "stemColon": {"exceptAt": {"9": "选择正确的词："}}})",
            QStringLiteral("named positions lie inside the list") },
        { R"({"count": 6, "stemColon": {"exceptAt": {"1": "选择正确的词"}}})",
            QStringLiteral("a longer stem prefix opens with a kind and ends in a full-width colon") },
        { R"({"count": 6, "stemColon": {"exceptAt": {"1": "正确的词："}}})",
            QStringLiteral("a longer stem prefix opens with a kind and ends in a full-width colon") },
        { R"({"count": 6, "stemColon": {"exceptAt": {"1": "选择正确的词："}}})", {} },
        { R"({"count": 50, "blocks": [{"from": 1, "to": 30}, {"from": 32, "to": 50}]})",
            QStringLiteral("blocks cover the list in order") },
        { R"({"count": 50, "blocks": [{"from": 1, "to": 30, "four": 30, "two": 0}, {"from": 31, "to": 50, "four": 15, "two": 4}]})",
            QStringLiteral("four and two options add up to the count") },
        { R"({"count": "thirty"})", QStringLiteral("a manifest entry gives its count") },
    };
    for (const Case &c : cases) {
        const QList<GrammarBankProblem> problems
            = GrammarBankValidator::checkManifestEntry(kValList, Json::parse(c.shape));
        if (c.rule.isEmpty()) {
            EXPECT_TRUE(problems.isEmpty())
                << c.shape << ": " << valTexts(problems).join(QLatin1Char('\n')).toStdString();
            // Needed because the checks after it read the first problem, and an entry that adds up
            // has none.
            continue;
        }
        ASSERT_FALSE(problems.isEmpty()) << c.shape;
        EXPECT_EQ(problems.first().rule.toStdString(), c.rule.toStdString()) << c.shape;
        // The fault lies in the manifest, so the problem names that file and not the file of the
        // list; the list's name is carried separately.
        EXPECT_EQ(problems.first().file.toStdString(), "bank_shapes.json");
        EXPECT_EQ(problems.first().list, kValList);
    }
}

TEST(GrammarBankValidatorTest, EachTextRuleCatchesTheQuestionThatBreaksIt)
{
    const Json rules = Json::parse(R"({"scriptPureWords": true, "fillInBlankOnce": true, "explanationEnd": "。"})");
    // Gives a new list on each call, so a row can replace one question without affecting the next.
    // The questions are near misses that must pass: Cyrillic directly next to Chinese characters,
    // a Latin abbreviation apart from Cyrillic, a combining accent after a word and a fill-in with
    // no blank at all.
    auto clean = [] {
        return QList<GrammarQuestion>{
            GrammarQuestion(
                "t_1", "topic", "选择：Он, конечно, прав.", { "正确", "错误" }, 0, "插入语конечно用逗号隔开。"),
            GrammarQuestion("t_2", "topic", "填空：Мы говорим _____ погоде.", { "о", "об", "в", "на" }, 0, "前置词о。"),
            GrammarQuestion("t_3", "topic", "填空：Пришла весна.", { "正确", "错误" }, 0, "谓语前置，正确。"),
            GrammarQuestion("t_4", "topic", QStringLiteral("翻译：молоко") + QChar(0x0301) + QStringLiteral(" (SVO)"),
                { "a", "b", "c", "以上都可以" }, 3, "重音符号不拆开单词。"),
        };
    };
    EXPECT_EQ(valTexts(GrammarBankValidator::checkShape(kValFile, kValList, clean(), rules, {})), QStringList{})
        << "Cyrillic inside Chinese, a Latin abbreviation, an accent mark and a fill-in without a blank all pass";

    struct Case {
        const char *what;
        int at;
        GrammarQuestion broken;
        QString expected;
    };
    // The Latin letter is added through its own character constant, since inside the literal it
    // would look the same as the Cyrillic one.
    const QString latinA = QStringLiteral("Он говорит на русском язык") + QChar(u'a') + QStringLiteral(".");
    // The three mixed words sit in an option, a stem and an explanation, so each searched field is
    // covered, and the problem quotes the word with its place. For blanks, both number and length
    // count: two runs of 5 fail, and so does a single run of 6. A missing full stop is reported
    // with the last three characters of the explanation.
    const Case cases[] = {
        { "a Latin a inside a Cyrillic word of an option", 3,
            GrammarQuestion("t_4", "topic", "翻译：他说俄语。", { latinA, "b", "c", "以上都可以" }, 3, "好。"),
            QStringLiteral("question t_4: no word mixes Latin and Cyrillic letters: \"язык") + QChar(u'a')
                + QStringLiteral("\" in the option 0") },
        { "a Cyrillic о inside a Latin word of the stem", 0,
            GrammarQuestion("t_1", "topic", QStringLiteral("选择：S") + QChar(0x041E) + QStringLiteral("V"),
                { "正确", "错误" }, 0, "好。"),
            QStringLiteral("no word mixes Latin and Cyrillic letters: \"S") + QChar(0x041E)
                + QStringLiteral("V\" in the stem") },
        { "a mixed word in the explanation", 2,
            GrammarQuestion("t_3", "topic", "填空：Пришла весна.", { "正确", "错误" }, 0,
                QStringLiteral("谓语приш") + QChar(u'l') + QStringLiteral("a前置。")),
            QStringLiteral("\"приш") + QChar(u'l') + QStringLiteral("a\" in the explanation") },
        { "two blanks", 1,
            GrammarQuestion(
                "t_2", "topic", "填空：_____ говорим _____ погоде.", { "о", "об", "в", "на" }, 0, "前置词о。"),
            QStringLiteral(
                "question t_2: a fill-in with a blank holds exactly one \"_____\": 2 run(s) of underscores, of 5, 5") },
        { "a blank of six underscores", 1,
            GrammarQuestion(
                "t_2", "topic", "填空：Мы говорим ______ погоде.", { "о", "об", "в", "на" }, 0, "前置词о。"),
            QStringLiteral("1 run(s) of underscores, of 6") },
        { "an explanation without its full stop", 0,
            GrammarQuestion("t_1", "topic", "选择：Он, конечно, прав.", { "正确", "错误" }, 0, "插入语用逗号隔开"),
            QStringLiteral("question t_1: explanations end in \"。\": ends in \"号隔开\"") },
        { "an explanation ending in a Reroror question mark", 0,
            GrammarQuestion("t_1", "topic", "选择：Он, конечно, прав.", { "正确", "错误" }, 0, "如Ты придёшь?"),
            QStringLiteral("explanations end in \"。\"") },
    };
    for (const Case &c : cases) {
        QList<GrammarQuestion> qs = clean();
        // The index counts from 0, so 3 replaces t_4. The replacement keeps the id and meets the
        // other text rules, which is why exactly one problem is expected.
        qs[c.at] = c.broken;
        const QStringList problems = valTexts(GrammarBankValidator::checkShape(kValFile, kValList, qs, rules, {}));
        ASSERT_EQ(problems.size(), 1) << c.what << ": " << problems.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(problems[0].contains(c.expected)) << c.what << "\n got: " << problems[0].toStdString();
        EXPECT_EQ(GrammarBankValidator::checkShape(kValFile, kValList, qs, Json::object(), {}).size(), 0)
            << c.what << ": only a list that asks for the rules is held to them";
    }
}

TEST(GrammarBankValidatorTest, SameAsCanRequireOtherOptions)
{
    QList<GrammarQuestion> qs = valShapeList();
    // Matches t_1 in stem, index and explanation, but not in its options. "options" is among the
    // compared fields, and "optionsDifferAt" reverses that comparison for position 3 alone.
    qs[2] = GrammarQuestion("t_3", "topic", "选择：一", { "w", "x", "y", "z" }, 0, "e");
    const Json shape = Json::parse(R"({"sameAs": [{"list": "", "from": 3, "to": 3, "otherFrom": 1,
        "fields": ["question", "options", "correctIndex", "explanation"], "optionsDifferAt": [3]}]})");
    EXPECT_EQ(valTexts(GrammarBankValidator::checkShape(kValFile, kValList, qs, shape, {})), QStringList{})
        << "same stem, index and explanation, other options";
    // Copies the whole question, id included. The repeated t_1 isn't reported because this shape
    // has no rule about ids, so the equal options are the only problem.
    qs[2] = qs[0];
    const QStringList problems = valTexts(GrammarBankValidator::checkShape(kValFile, kValList, qs, shape, {}));
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(QStringLiteral("same as this list: options differs from \"t_1\"")))
        << problems[0].toStdString();
}

TEST(GrammarBankValidatorTest, ACatchAllEntryWithoutItsOptionsNamesNoWords)
{
    // Found by fuzzing: the options of a catch-all entry were read without looking whether they were there.
    const QList<GrammarQuestion> qs
        = GrammarBankValidator::parseList(kValFile, kValList, valListBytes({ valQuestion(1), valQuestion(2) }))
              .questions;
    // The parsed list must hold its questions, or the shapes below would be checked against
    // nothing and pass for the wrong reason.
    ASSERT_EQ(qs.size(), 2);
    // Four ways to name no words: no "options" key, an empty object, a string in place of the
    // object, and an empty array. With no words to look for, none of them may lead to a catch-all
    // problem.
    const Json shapes[] = {
        Json{ { "catchAll", { { "place", "last" } } } },
        Json{ { "catchAll", Json::object() } },
        Json{ { "catchAll", "options" } },
        Json{ { "catchAll", { { "options", Json::array() } } } },
    };
    for (const Json &shape : shapes) {
        SCOPED_TRACE(shape.dump());
        const QStringList problems = valTexts(GrammarBankValidator::checkShape(kValFile, kValList, qs, shape, {}));
        // Only the absence of catch-all problems is required, so an entry of the wrong type may
        // still be reported in some other way.
        EXPECT_FALSE(problems.join(QLatin1Char('\n')).contains(QStringLiteral("catch-all")))
            << problems.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(GrammarBankValidatorTest, ACycleWithoutKindsAndARelationWithoutFieldsCheckNothingAndTheRestStillCounts)
{
    // Found by fuzzing: the kinds of a cycle and the fields of a relation were read without looking
    // whether they were there.
    const QList<GrammarQuestion> qs = valShapeList();
    // Incomplete entries are paired with working ones to show that a skipped entry doesn't end the
    // check. In the second row the cycle is ignored, yet "twoOptionsAt" [3] still yields two
    // problems, one for position 2 and one for position 3. In the third, the second cycle gives no
    // bounds and covers the whole list: positions 1 and 4 agree, 2 and 3 are swapped. The last row
    // does the same for relations.
    const struct {
        const char *shape;
        QStringList expected; // parts of the problem texts, in order
    } cases[] = {
        { R"({"cycles": [{"from": 1, "to": 4}]})", {} },
        { R"({"cycles": [{"from": 2}], "twoOptionsAt": [3]})",
            { QStringLiteral("position 2 has two options"), QStringLiteral("position 3 should have two options") } },
        { R"({"cycles": [{"to": 4}, {"kinds": ["选择", "填空", "判断", "翻译"]}]})",
            { QStringLiteral("position 2 is \"判断\", the cycle gives \"填空\""),
                QStringLiteral("position 3 is \"填空\", the cycle gives \"判断\"") } },
        { R"({"sameAs": [{"list": "", "from": 3, "to": 3, "otherFrom": 1}]})", {} },
        { R"({"sameAs": [{"list": "", "from": 3, "to": 3, "otherFrom": 1},
                         {"list": "", "from": 3, "to": 3, "otherFrom": 1, "fields": ["question"]}]})",
            { QStringLiteral("same as this list: question differs from \"t_1\"") } },
    };
    for (const auto &c : cases) {
        const QStringList problems
            = valTexts(GrammarBankValidator::checkShape(kValFile, kValList, qs, Json::parse(c.shape), {}));
        // The sizes must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(problems.size(), c.expected.size())
            << c.shape << "\n got: " << problems.join(QLatin1Char('\n')).toStdString();
        for (qsizetype i = 0; i < problems.size(); ++i)
            EXPECT_TRUE(problems[i].contains(c.expected[i])) << c.shape << "\n got: " << problems[i].toStdString();
    }
}

TEST(GrammarBankValidatorTest, AShapeNumberBeyondAnIntIsNoReadableEntry)
{
    // Found by fuzzing: such a number was cast to an int, which is undefined.
    const QList<GrammarQuestion> qs = valShapeList();
    // An int ends at 2147483647, so 3000000000 is already too large. The rows put the number in
    // different places, among them a nested block, a stem count and a large unsigned value.
    // "othersCorrect" is read even though "correctAt" names no position.
    const char *beyond[] = {
        R"({"cycles": [{"from": 1e10, "kinds": ["选择"]}]})",
        R"({"count": 3000000000})",
        R"({"four": -1e300})",
        R"({"blocks": [{"from": 1, "to": 1e99}]})",
        R"({"stems": {"选择": 18446744073709551615}})",
        R"({"correctAt": {}, "othersCorrect": 1e30})",
    };
    for (const char *shape : beyond) {
        const QList<GrammarBankProblem> problems
            = GrammarBankValidator::checkShape(kValFile, kValList, qs, Json::parse(shape), {});
        // One problem, under the rule for unreadable entries: the number must be refused before it
        // is compared with the list, or a count mismatch would be reported.
        ASSERT_EQ(problems.size(), 1) << shape
                                      << "\n got: " << valTexts(problems).join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(problems[0].rule, QStringLiteral("manifest entry readable")) << shape;
    }
    // 3.5 is read as 3, the number of four-option questions, and 4.0 as 4. Manifest numbers are
    // thus read more loosely than the "correctIndex" of a question, where 1.0 is refused.
    EXPECT_EQ(valShapeProblems(Json::parse(R"({"count": 4.0, "four": 3.5})")), QStringList{})
        << "a number within range reads as before, a fraction cut";
}

TEST(GrammarBankValidatorTest, BlocksAtTheEdgesOfAnIntOrBeforeTheListAreReadWithoutOverflowOrReadingBeforeIt)
{
    // A block starting at 0 or below once read the question before the first; numbers counted
    // from bounds at an int's ends overflowed.
    struct Case {
        const char *shape;
        const char *expected; ///< a part of the problems' text
    };
    // The expected number is "first" plus the distance from "from". With "from" 0 and no "first",
    // position 1 gets 1 + (1 - 0) = 2. In the second row it gets 2147483647 + (1 + 2147483648) =
    // 4294967296, which needs more than 32 bits. In the third, the block runs far past the list,
    // and only the three four-option questions that exist are counted.
    const Case cases[] = {
        { R"({"blocks": [{"from": 0, "to": 2, "prefix": "q"}]})", R"(position 1 should be "q_2")" },
        { R"({"blocks": [{"from": -2147483648, "to": 2147483647, "first": 2147483647, "prefix": "q"}]})",
            R"(position 1 should be "q_4294967296")" },
        { R"({"blocks": [{"from": 1, "to": 2147483647, "four": 2147483647}]})",
            "four-option questions: positions 1-2147483647: 3, expected 2147483647" },
    };
    for (const Case &c : cases) {
        const QString problems = valShapeProblems(Json::parse(c.shape)).join(QLatin1Char('\n'));
        // Searches the joined text, because such blocks can cause several problems and only the
        // one with the computed number matters here.
        EXPECT_TRUE(problems.contains(QString::fromUtf8(c.expected))) << c.shape << "\n got: " << problems.toStdString();
    }
}
