/*
 * Writes small question banks and a manifest through a fixture, makes them the repository's data,
 * and checks what callers receive and what is logged. Banks, lists and manifest entries go in
 * before install(), because the requests that follow depend on them. Requests run through the
 * static calls of GrammarTestBank and GrammarExerciseTypes, or through a GrammarController, which
 * still delivers 40 questions when the bank gives none. A LogCapture is opened before the first
 * request, since a list's faults are logged when it is first asked for. The last test asks the
 * repository to check its whole data at once.
 */
#include "modules/grammar/grammar_controller.h"
#include "modules/grammar/grammar_fixture.h"
#include "modules/grammar/services/grammar_exercise_types.h"
#include "modules/grammar/services/grammar_test_bank.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

const QString kRepoTag = QStringLiteral("GrammarBankRepository");

/// A bank "grammar_test_bank" whose row "noun_cases" reads `list`, and the fall-back table of
/// one topic plus the sample default.
void repoWriteBank(GrammarFixtureBanks &f, const std::string &list)
{
    // The null list of "voice" is a valid row that answers empty. A row without any "list" key is
    // a different thing, and validateAll() reports it.
    f.writeBank("grammar_test_bank",
        Json{ { "dispatch",
            { { { "topicId", "noun_cases" }, { "list", list } }, { { "topicId", "voice" }, { "list", nullptr } } } } });
    f.writeBank("grammar_test_fallback",
        Json{ { "dispatch", { { { "topicId", "noun_cases" }, { "list", "fb/noun_cases" } } } },
            { "default", "fb/default" } });
    // Two questions are fewer than a test needs, so a test built from them has to repeat them; the
    // 40-question check relies on this.
    f.writeList("fb/noun_cases", GrammarFixtureBanks::questions("fb_noun", 2, "noun_cases"));
    f.writeList("fb/default", GrammarFixtureBanks::questions("fb_default", 1, "default"));
}

QStringList repoIds(const GrammarQuestionList &qs)
{
    QStringList out;
    for (const GrammarQuestion &q : qs)
        out << q.id();
    return out;
}

} // namespace

TEST(GrammarBankRepositoryTest, ABrokenQuestionIsDroppedAndLoggedOnceTheRestIsServed)
{
    GrammarFixtureBanks f;
    repoWriteBank(f, "bank/noun_cases");
    Json qs = GrammarFixtureBanks::questions("n", 3, "noun_cases");
    // Index 1 is question n_2. Three options break the rule of 2 or 4, while n_1 and n_3 stay
    // valid.
    qs[1]["options"] = { "a", "b", "c" };
    // The manifest still promises 3 questions, so dropping n_2 also breaks the count. Both faults
    // must arrive in the single log line checked below.
    f.writeList("bank/noun_cases", qs, Json{ { "count", 3 } });
    f.install();
    // Opened before the first request, because that request reads the list and logs its faults; a
    // later capture would see no line.
    LogCapture log(kRepoTag);

    const GrammarQuestionList first = GrammarTestBank::getAdvancedTests(QStringLiteral("noun_cases"));
    EXPECT_EQ(repoIds(first), (QStringList{ QStringLiteral("n_1"), QStringLiteral("n_3") }));
    ASSERT_EQ(log.lines.size(), 1) << log.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log.lines[0].level, LogLevel::error);
    EXPECT_EQ(log.lines[0].secTag, QStringLiteral("bank/noun_cases.json"));
    EXPECT_TRUE(log.lines[0].message.contains(
        QStringLiteral("bank/noun_cases.json list bank/noun_cases question n_2: 2 or 4 options: has 3")));
    EXPECT_TRUE(log.lines[0].message.contains(QStringLiteral("number of questions: 2, expected 3")));

    GrammarQuestionList second = GrammarTestBank::getAdvancedTests(QStringLiteral("noun_cases"));
    EXPECT_EQ(log.lines.size(), 1) << "the file is read once";
    // Shortens only the caller's copy. If the repository handed out its own list, the next call
    // would return 1 question instead of 2.
    second.removeFirst();
    EXPECT_EQ(GrammarTestBank::getAdvancedTests(QStringLiteral("noun_cases")).size(), 2) << "each call is a new list";
}

TEST(GrammarBankRepositoryTest, AnUnreadableListAnswersEmptyAndTheTestStillHas40)
{
    // The first input breaks off inside a question, the second is not JSON from its first
    // character. Both must end in the same single "readable JSON" problem.
    for (const QByteArray &bytes :
        { QByteArray("{\"list\": \"bank/noun_cases\", \"questions\": [{\"id\""), QByteArray("not json") }) {
        GrammarFixtureBanks f;
        repoWriteBank(f, "bank/noun_cases");
        // writeRaw() gets only a path and bytes, so the manifest entry is set by hand. It has no
        // "pending" status, which makes the unreadable file a fault worth logging.
        f.manifest["lists"]["bank/noun_cases"] = Json{ { "count", 3 } };
        f.writeRaw(QStringLiteral("bank/noun_cases.json"), bytes);
        f.install();
        LogCapture log(kRepoTag);

        EXPECT_TRUE(GrammarTestBank::getAdvancedTests(QStringLiteral("noun_cases")).isEmpty());
        EXPECT_EQ(log.countContaining(QStringLiteral("bank/noun_cases.json list bank/noun_cases: readable JSON")), 1);

        GrammarController controller;
        controller.startTest(QStringLiteral("noun_cases"));
        const GrammarQuestionList test = controller.testQuestions.value();
        // The bank answers empty, so the controller falls back to the two questions of
        // "fb/noun_cases" and repeats them up to 40. Even indexes hold fb_noun_1 and odd ones
        // fb_noun_2, hence fb_noun_2 at index 39. The size is asserted first because the indexing
        // below depends on it.
        ASSERT_EQ(test.size(), 40);
        EXPECT_EQ(test[0].id(), QStringLiteral("fb_noun_1"));
        EXPECT_EQ(test[1].id(), QStringLiteral("fb_noun_2"));
        EXPECT_EQ(test[39].id(), QStringLiteral("fb_noun_2"));
    }
}

TEST(GrammarBankRepositoryTest, WithoutAnyDataATestIsFortyBuiltInSamples)
{
    GrammarFixtureBanks f; // nothing written, not even the manifest
    // Sets the root directly instead of calling install(), so that the directory stays as empty as
    // the fixture made it.
    GrammarBankRepository::useRootForTests(f.root());
    LogCapture log(kRepoTag);
    GrammarController controller;
    controller.startTest(QStringLiteral("tenses"));
    const GrammarQuestionList test = controller.testQuestions.value();
    ASSERT_EQ(test.size(), 40);
    for (const GrammarQuestion &q : test) {
        EXPECT_EQ(q.id(), QStringLiteral("q_default"));
        // The built-in sample takes the topic that was asked for, so a caller can't tell it from a
        // real question by its topic id.
        EXPECT_EQ(q.topicId(), QStringLiteral("tenses"));
    }
    EXPECT_EQ(log.countContaining(QStringLiteral("grammar_test_fallback.json: file exists")), 1)
        << "the missing data is logged";
}

TEST(GrammarBankRepositoryTest, APendingListAnswersEmptyWithoutComplaint)
{
    GrammarFixtureBanks f;
    repoWriteBank(f, "bank/noun_cases");
    // A pending entry announces a list whose file is not there yet. The silence checked below is
    // what separates this case from an unreadable or absent file, which also answers empty but is
    // logged.
    f.manifest["lists"]["bank/noun_cases"] = Json{ { "status", "pending" }, { "count", 30 } };
    GrammarBankRepository &repo = f.install();
    LogCapture log(kRepoTag);
    EXPECT_TRUE(GrammarTestBank::getAdvancedTests(QStringLiteral("noun_cases")).isEmpty());
    EXPECT_TRUE(repo.isPending(QStringLiteral("bank/noun_cases")));
    EXPECT_TRUE(log.lines.isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(repo.validateAll().size(), 0);
}

TEST(GrammarBankRepositoryTest, DispatchComparesTheWholeIdExactly)
{
    GrammarFixtureBanks f;
    repoWriteBank(f, "bank/noun_cases");
    f.writeList("bank/noun_cases", GrammarFixtureBanks::questions("n", 2, "noun_cases"));
    f.install();
    // The exact id must give its two questions first; otherwise the empty answers below would
    // prove nothing.
    EXPECT_EQ(GrammarTestBank::getAdvancedTests(QStringLiteral("noun_cases")).size(), 2);
    // Covers a changed capital, a space before, a space after, a null string, a row whose list is
    // null and an id without a row. Trimming or case folding in the lookup would make one of the
    // first three return questions.
    for (const QString &id : { QStringLiteral("Noun_cases"), QStringLiteral(" noun_cases"),
             QStringLiteral("noun_cases "), QString(), QStringLiteral("voice"), QStringLiteral("comprehensive") })
        EXPECT_TRUE(GrammarTestBank::getAdvancedTests(id).isEmpty()) << '"' << id.toStdString() << '"';
}

TEST(GrammarBankRepositoryTest, GeneratorsAnswerTheFirstRowNamingTheIdUnderThatId)
{
    GrammarFixtureBanks f;
    // The second row serves two topics from one list. Its stored question says "verb_aspects", so
    // asking for "tenses" shows both that the later row is found and that the topic id is
    // rewritten in the answer.
    f.writeBank("grammar_exercise_types",
        Json{ { "limit", 10 },
            { "generators",
                { { { "function", "generateMatchingTests" },
                    { "rows",
                        { { { "topicIds", { "prepositions" } }, { "list", "gen/match_prep" } },
                            { { "topicIds", { "verb_aspects", "tenses" } }, { "list", "gen/match_verb" } } } } } } } });
    f.writeList("gen/match_prep", GrammarFixtureBanks::questions("match_prep", 1, "prepositions"));
    f.writeList("gen/match_verb", GrammarFixtureBanks::questions("match_verb", 1, "verb_aspects"));
    f.install();
    const GrammarQuestionList tenses = GrammarExerciseTypes::generateMatchingTests(QStringLiteral("tenses"));
    ASSERT_EQ(tenses.size(), 1);
    EXPECT_EQ(tenses[0].id(), QStringLiteral("match_verb_1"));
    EXPECT_EQ(tenses[0].topicId(), QStringLiteral("tenses")) << "a generated question carries the asked id";
    EXPECT_EQ(GrammarExerciseTypes::generateMatchingTests(QStringLiteral("verb_aspects"))[0].topicId(),
        QStringLiteral("verb_aspects"));
    EXPECT_TRUE(GrammarExerciseTypes::generateMatchingTests(QStringLiteral("Tenses")).isEmpty());
    EXPECT_TRUE(GrammarExerciseTypes::generateSortingTests(QStringLiteral("tenses")).isEmpty())
        << "a generator with no rows";
}

TEST(GrammarBankRepositoryTest, TheWholeDataCheckFindsFaultsBetweenFiles)
{
    GrammarFixtureBanks f;
    // Plants three faults in one table: topic "a" twice, a list without a manifest entry, and a
    // row with no "list" key.
    f.writeBank("grammar_test_bank",
        Json{ { "dispatch",
            { { { "topicId", "a" }, { "list", "bank/a" } }, { { "topicId", "a" }, { "list", "bank/b" } },
                { { "topicId", "c" }, { "list", "bank/unknown" } }, { { "topicId", "d" } } } } });
    f.writeList("bank/a", GrammarFixtureBanks::questions("a", 1, "a"));
    // Pending, yet its file is written, which is one fault. The repeated "a" row still counts as
    // reaching the list, so no second problem is expected for it.
    f.writeList("bank/b", GrammarFixtureBanks::questions("b", 1, "a"), Json{ { "status", "pending" } });
    // Yields two problems, as no bank names the list and its file is absent. The pending list on
    // the next line yields only the first, because it needs no file yet.
    f.manifest["lists"]["bank/missing"] = Json{ { "count", 1 } };
    f.manifest["lists"]["bank/lonely"] = Json{ { "status", "pending" }, { "count", 1 } };
    f.writeRaw(QStringLiteral("bank/stray.json"), "{}");
    const QList<GrammarBankProblem> problems = f.install().validateAll();
    QStringList texts;
    for (const GrammarBankProblem &p : problems)
        texts << p.text();
    const QStringList expected{
        QStringLiteral("grammar_test_bank.json: a topic id once per dispatch table: a"),
        QStringLiteral("grammar_test_bank.json list bank/unknown: every list a bank names has a manifest entry: c"),
        QStringLiteral("grammar_test_bank.json: a dispatch row names its list (null: answered empty): d"),
        QStringLiteral("bank/b.json list bank/b: a pending list has no file"),
        QStringLiteral("bank_shapes.json list bank/missing: every list is reached from a bank file"),
        QStringLiteral("bank/missing.json list bank/missing: a present list has its file"),
        QStringLiteral("bank_shapes.json list bank/lonely: every list is reached from a bank file"),
        QStringLiteral("bank/stray.json: every file is a bank file or a list of the manifest"),
    };
    for (const QString &e : expected) {
        const bool found = std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return t.startsWith(e); });
        EXPECT_TRUE(found) << e.toStdString() << "\n in:\n" << texts.join(QLatin1Char('\n')).toStdString();
    }
    // The loop matches by prefix and in any order. The equal size then rules out extra problems,
    // since no expected prefix can stand for another one's text.
    EXPECT_EQ(texts.size(), expected.size()) << texts.join(QLatin1Char('\n')).toStdString();
}
