// The question banks as shipped: every present list keeps the rules and its manifest shape, the
// quoted questions are there byte for byte, and each topic's test is composed as expected.
#include "modules/grammar/grammar_controller.h"
#include "modules/grammar/services/grammar_bank_repository.h"
#include "support/log_capture.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <iostream>

namespace {

class GrammarBankDataTest : public ::testing::Test {
protected:
    // The repository is one shared instance, so a root set by another test would otherwise still
    // decide which banks are read here.
    void SetUp() override { GrammarBankRepository::useRootForTests({}); }
    GrammarBankRepository &repo() { return GrammarBankRepository::instance(); }
};

// Gives an empty string when the key is absent, which callers take as "not given". A value that is
// present must be a string, since the conversion throws on other types, null included.
QString dataText(const Json &obj, const char *key)
{
    return toQString(obj.value(key, std::string()));
}

} // namespace

TEST_F(GrammarBankDataTest, EveryPresentListKeepsTheRulesAndItsShape)
{
    // Each problem becomes its own non-fatal failure, so one run reports all of them.
    const QList<GrammarBankProblem> problems = repo().validateAll();
    for (const GrammarBankProblem &p : problems)
        ADD_FAILURE() << p.text().toStdString();
    int present = 0;
    int questions = 0;
    for (const QString &name : repo().listNames()) {
        EXPECT_FALSE(repo().isPending(name)) << name.toStdString() << ": no list is pending any more";
        ++present;
        questions += int(repo().list(name).size());
    }
    // With no list names at all the loop would check nothing and pass.
    EXPECT_GT(present, 0);
    std::cout << "[ lists    ] " << present << " present with " << questions << " questions\n";
}

TEST_F(GrammarBankDataTest, LoadingTheShippedBanksLogsNothing)
{
    // The capture has to exist before the lists are read, or messages logged while loading would
    // be missed.
    LogCapture log(QStringLiteral("GrammarBankRepository"));
    for (const QString &name : repo().listNames())
        repo().list(name);
    EXPECT_EQ(log.messages(), QStringList{});
}

// An entry names its list and is found there by id or, if it has none, by the question text. Only
// the fields an entry contains are compared, so it may quote just a part of the question.
TEST_F(GrammarBankDataTest, EveryQuotedQuestionIsThereByteForByte)
{
    QFile file(QStringLiteral(":/grammar_golden/golden_questions.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const Json golden = Json::parse(bytes.constBegin(), bytes.constEnd());
    const QStringList known = repo().listNames();
    int checked = 0;
    for (const Json &entry : golden["questions"]) {
        const QString list = dataText(entry, "list");
        const QString id = dataText(entry, "id");
        const QString where = list + QStringLiteral(" ") + (id.isEmpty() ? dataText(entry, "question") : id);
        ASSERT_TRUE(known.contains(list)) << "no such list: " << where.toStdString();
        if (repo().isPending(list)) {
            ADD_FAILURE() << "a quoted question's list is pending: " << where.toStdString();
            continue;
        }
        // q points into this list, so the list must outlive the comparisons below.
        const GrammarQuestionList qs = repo().list(list);
        const GrammarQuestion *q = nullptr;
        for (const GrammarQuestion &c : qs) {
            // The search runs on after a hit, so if several questions match, the last one is
            // compared.
            if (id.isEmpty() ? c.question() == dataText(entry, "question") : c.id() == id)
                q = &c;
        }
        if (!q) {
            ADD_FAILURE() << "missing: " << where.toStdString();
            continue;
        }
        ++checked;
        if (entry.contains("topicId"))
            EXPECT_EQ(q->topicId(), dataText(entry, "topicId")) << where.toStdString();
        if (entry.contains("question"))
            EXPECT_EQ(q->question(), dataText(entry, "question")) << where.toStdString();
        if (entry.contains("options")) {
            QStringList options;
            for (const Json &o : entry["options"])
                options << toQString(o.get<std::string>());
            EXPECT_EQ(q->options(), options) << where.toStdString();
        }
        // Lets an entry fix the number of options without quoting their texts.
        if (entry.contains("optionCount"))
            EXPECT_EQ(q->options().size(), entry["optionCount"].get<int>()) << where.toStdString();
        if (entry.contains("correctIndex"))
            EXPECT_EQ(q->correctIndex(), entry["correctIndex"].get<qint64>()) << where.toStdString();
        // value() returns an empty string for an index outside the options, so a wrong index shows
        // up as a failed comparison and not as a read past the end.
        if (entry.contains("correctOption"))
            EXPECT_EQ(q->options().value(int(q->correctIndex())), dataText(entry, "correctOption"))
                << where.toStdString();
        if (entry.contains("explanation"))
            EXPECT_EQ(q->explanation(), dataText(entry, "explanation")) << where.toStdString();
    }
    // Entries left by continue are not counted, so this holds only if every quoted question was
    // found.
    EXPECT_EQ(checked, int(golden["questions"].size())) << "every quoted question is checked";
    std::cout << "[ golden   ] " << checked << " checked\n";
}

namespace {

/// One stretch of a topic's test: `take` questions from `source`, a list of the manifest, or
/// "@advanced" / "@types" (the shuffled generators), or "@fallback" (the fall-back table). The
/// rest of the 40 repeats the head.
struct DataSegment {
    const char *source;
    // Taken from the front of the source: for lists and fall-backs the i-th question of the
    // segment must match the i-th of the source.
    int take;
};

// What a topic's test starts with, segment by segment in order. The takes add up to more than 0
// and at most 40.
struct DataComposition {
    const char *topicId;
    QList<DataSegment> head;
};

const QList<DataComposition> &dataCompositions()
{
    // Built once, on the first call, and returned by reference, so rows can be held by reference
    // while looping. Each topic id may appear in one row only.
    static const QList<DataComposition> table = [] {
        QList<DataComposition> t;
        // Link 1 has 30, link 2 completes the 40.
        for (const char *id : { "complex_sentences", "mood_modality", "lexical_grammar", "noun_cases", "verb_aspects",
                 "adjective_agreement", "pronouns", "numerals", "prepositions", "verbs_of_motion", "tenses" })
            t.append({ id, { { id, 30 }, { "sup", 10 } } });
        // Link 2 alone.
        for (const char *id : { "phonetic_grammar", "stylistic_grammar" })
            t.append({ id, { { "sup", 40 } } });
        // 10 + 30 fill the test, so nothing is repeated.
        t.append({ "impersonal_sentences", { { "part2:impersonal_sentences", 10 }, { "sup", 30 } } });
        // Thirty from link 2, then fall-backs and the head again.
        for (const char *id : { "voice" })
            t.append({ id, { { "sup", 30 }, { "@fallback", 1 } } });
        // 30 + 2 make a head of 32, so questions 33 to 40 repeat questions 1 to 8.
        for (const char *id : { "conditionals", "participles", "gerunds", "comparison" })
            t.append({ id, { { "sup", 30 }, { "@fallback", 2 } } });
        // 30 + 1 make a head of 31, so questions 32 to 40 repeat questions 1 to 9. The three rows
        // after this group also add up to 31, with their first questions coming from another bank.
        for (const char *id : { "noun_gender_number", "noun_declension_types", "pronoun_declension",
                 "demonstrative_pronouns", "ordinal_numerals", "numeral_special_usage", "preposition_semantics",
                 "compound_prepositions", "verb_prefixes", "adverbs", "adjective_short_forms", "noun_plural_forms" })
            t.append({ id, { { "sup", 30 }, { "@fallback", 1 } } });
        t.append({ "action_verbs", { { "action_verbs", 10 }, { "sup", 20 }, { "@fallback", 1 } } });
        t.append({ "motion_verbs", { { "part2:motion_verbs", 15 }, { "sup", 15 }, { "@fallback", 1 } } });
        t.append({ "particles", { { "part2:particles", 10 }, { "sup", 20 }, { "@fallback", 1 } } });
        // The generators supply the last ten, so there is neither a fall-back nor a repeat.
        t.append({ "word_order", { { "sup", 30 }, { "@types", 10 } } });
        // 30 + 6 + 2 + 1 make 39, so only the last question is a repeat. The next two rows take
        // one generated question less and repeat two.
        t.append({ "reported_speech", { { "sup", 30 }, { "ext", 6 }, { "@advanced", 2 }, { "@fallback", 1 } } });
        t.append({ "hypothetical_wishes", { { "sup", 30 }, { "ext", 6 }, { "@advanced", 1 }, { "@fallback", 1 } } });
        t.append({ "emphasis_focus", { { "sup", 30 }, { "ext", 6 }, { "@advanced", 1 }, { "@fallback", 1 } } });
        // Links 6 to 12 answer 40 each; two of their topics first get link 5's two synonym questions.
        for (const char *id : { "parenthetical_words", "apposition", "detached_attributes", "detached_adverbials",
                 "direct_indirect_speech", "elliptical_sentences", "inversion" })
            t.append({ id, { { "syntax", 40 } } });
        for (const char *id : { "infinitive_sentences", "nominative_sentences", "two_part_one_part_sentences" })
            t.append({ id, { { "syntax2", 40 } } });
        for (const char *id : { "comparative_structures", "negative_structures", "conjunctions" })
            t.append({ id, { { "syntax3", 40 } } });
        for (const char *id :
            { "phonetic_assimilation", "stress_patterns", "intonation_patterns", "pronunciation_techniques" })
            t.append({ id, { { "phonetics", 40 } } });
        for (const char *id : { "formal_style", "colloquial_features", "written_standards", "register_differences" })
            t.append({ id, { { "style", 40 } } });
        // The two generated questions come first, and the vocabulary list is then read from its
        // own start, which leaves its questions after the 38th unused here.
        for (const char *id : { "word_collocations", "synonyms_analysis" })
            t.append({ id, { { "@types", 2 }, { "vocabulary", 38 } } });
        for (const char *id : { "semantic_classification", "terminology_idioms" })
            t.append({ id, { { "vocabulary", 40 } } });
        for (const char *id : { "collective_numerals", "fractional_numerals", "verb_mood_detailed",
                 "verb_voice_detailed", "interjections" })
            t.append({ id, { { "others", 40 } } });
        return t;
    }();
    return table;
}

/// The list a segment names for `topicId` (empty for the generators and the fall-backs).
QString dataListOf(const QString &source, const QString &topicId)
{
    // Banks with one list per topic: the short name stands for the folder and the topic id is
    // added to it. "sup" for voice gives "grammar_test_bank_supplement/voice".
    static const QHash<QString, QString> folders{
        { QStringLiteral("sup"), QStringLiteral("grammar_test_bank_supplement") },
        { QStringLiteral("ext"), QStringLiteral("grammar_test_extended") },
        { QStringLiteral("syntax"), QStringLiteral("grammar_test_syntax") },
        { QStringLiteral("syntax2"), QStringLiteral("grammar_test_syntax_part2") },
        { QStringLiteral("syntax3"), QStringLiteral("grammar_test_syntax_part3") },
        { QStringLiteral("phonetics"), QStringLiteral("grammar_test_phonetics") },
        { QStringLiteral("style"), QStringLiteral("grammar_test_style") },
        { QStringLiteral("vocabulary"), QStringLiteral("grammar_test_vocabulary") },
        { QStringLiteral("others"), QStringLiteral("grammar_test_others") },
    };
    // These sources have no entry in the manifest; the empty name tells the caller to skip the
    // manifest check.
    if (source.startsWith(QLatin1Char('@')))
        return {};
    // mid(6) cuts off "part2:", so "part2:particles" gives "grammar_test_bank_part2/particles".
    // The topic is part of the source here, and topicId is not used.
    if (source.startsWith(QStringLiteral("part2:")))
        return QStringLiteral("grammar_test_bank_part2/") + source.mid(6);
    if (folders.contains(source))
        return folders[source] + QLatin1Char('/') + topicId;
    // Any other source is taken as a list name in the first bank: "tenses" gives
    // "grammar_test_bank/tenses".
    return QStringLiteral("grammar_test_bank/") + source;
}

} // namespace

// Each topic is handled in two passes over its head. The first checks against the manifest that
// the lists exist, are long enough and are not pending; the second starts the test through
// GrammarController and compares the 40 questions with their sources.
TEST_F(GrammarBankDataTest, EachTopicsTestIsComposedFromItsBanks)
{
    ASSERT_EQ(dataCompositions().size(), 68);
    QSet<QString> ids;
    int checked = 0;
    for (const DataComposition &c : dataCompositions()) {
        const QString topicId = QString::fromLatin1(c.topicId);
        ASSERT_FALSE(ids.contains(topicId)) << c.topicId;
        ids.insert(topicId);
        bool allIn = true;
        int head = 0;
        for (const DataSegment &s : c.head) {
            head += s.take;
            const QString list = dataListOf(QString::fromLatin1(s.source), topicId);
            if (list.isEmpty())
                continue;
            const Json shape = repo().shape(list);
            ASSERT_FALSE(shape.is_null()) << c.topicId << ": no list " << list.toStdString();
            // A shape without a count reads as 0 and fails here, because every take is above zero.
            EXPECT_LE(s.take, shape.value("count", 0)) << c.topicId << ": " << list.toStdString();
            allIn = allIn && !repo().isPending(list);
        }
        EXPECT_LE(head, 40) << c.topicId;
        ASSERT_TRUE(allIn) << c.topicId << ": no bank is pending any more";
        ++checked;
        GrammarController controller;
        controller.startTest(topicId);
        const GrammarQuestionList test = controller.testQuestions.value();
        // Has to stop the test on a mismatch, because the loops below index up to position 39
        // without further checks.
        ASSERT_EQ(test.size(), 40) << c.topicId;
        // Runs on through all segments, while i starts again at 0 for each source.
        int at = 0;
        for (const DataSegment &s : c.head) {
            const QString source = QString::fromLatin1(s.source);
            GrammarQuestionList from;
            if (source == QStringLiteral("@fallback"))
                from = repo().fallback(topicId);
            else if (source.startsWith(QLatin1Char('@'))) {
                const QString bank = source == QStringLiteral("@types") ? QStringLiteral("grammar_exercise_types")
                                                                        : QStringLiteral("grammar_exercise_advanced");
                // Pools what all generators of the bank give for this topic. The order of the pool
                // does not matter, since it is only searched by id.
                for (const QString &g : repo().generatorNames(bank))
                    from += repo().generate(bank, g, topicId);
            } else
                from = repo().list(dataListOf(source, topicId));
            for (int i = 0; i < s.take; ++i, ++at) {
                // Matches "@types" and "@advanced" but not "@fallback", whose questions come in a
                // fixed order. Generated questions are shuffled, so only their membership in the
                // pool can be checked.
                if (source.startsWith(QStringLiteral("@t")) || source.startsWith(QStringLiteral("@a"))) {
                    const bool known = std::any_of(
                        from.begin(), from.end(), [&](const GrammarQuestion &q) { return q.id() == test[at].id(); });
                    EXPECT_TRUE(known) << c.topicId << " position " << at + 1;
                } else {
                    // Stops before from[i] could read past the end when a source is shorter than
                    // its take.
                    ASSERT_LT(i, from.size()) << c.topicId;
                    EXPECT_TRUE(test[at].hasSameContent(from[i]))
                        << c.topicId << " position " << at + 1 << ": " << test[at].id().toStdString() << " / "
                        << from[i].id().toStdString();
                }
            }
        }
        // The rest repeats the head from its start, doubling while it fits.
        for (int n = head; n < 40; n *= 2) {
            for (int i = 0; i < n && n + i < 40; ++i)
                EXPECT_TRUE(test[n + i].isSameRecord(test[i])) << c.topicId << " position " << n + i + 1;
        }
    }
    EXPECT_EQ(checked, 68);
}

TEST_F(GrammarBankDataTest, EveryDispatchTableHasAllItsRows)
{
    struct Case {
        const char *bank;
        int rows;
        // Topics whose row has a null list, in the order of the rows, since the lists are compared
        // element by element.
        QStringList answeredEmpty;
    };
    const Case cases[] = {
        { "grammar_test_bank", 21,
            { QStringLiteral("phonetic_grammar"), QStringLiteral("stylistic_grammar"), QStringLiteral("voice"),
                QStringLiteral("conditionals"), QStringLiteral("participles"), QStringLiteral("gerunds") } },
        { "grammar_test_bank_supplement", 38, {} },
        { "grammar_test_extended", 10, {} },
        { "grammar_test_fallback", 13, {} },
        { "grammar_test_syntax", 13, {} },
        { "grammar_test_syntax_part2", 6, {} },
        { "grammar_test_syntax_part3", 3, {} },
        { "grammar_test_phonetics", 4, {} },
        { "grammar_test_style", 4, {} },
        { "grammar_test_vocabulary", 4, {} },
        { "grammar_test_others", 5, {} },
    };
    for (const Case &c : cases) {
        // Reads the bank's JSON directly, so the table is checked apart from the repository code
        // that interprets it.
        QFile file(QStringLiteral(":/grammar_banks/%1.json").arg(QLatin1String(c.bank)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.bank;
        const QByteArray bytes = file.readAll();
        const Json doc = Json::parse(bytes.constBegin(), bytes.constEnd());
        QStringList empty;
        QSet<QString> topics;
        for (const Json &row : doc["dispatch"]) {
            // The set drops duplicates, so a topic with two rows makes it smaller than the row
            // count.
            topics.insert(dataText(row, "topicId"));
            // A null list still counts as a row. The key itself has to be there, because [] on a
            // const object does not add a missing one.
            if (row["list"].is_null())
                empty << dataText(row, "topicId");
        }
        EXPECT_EQ(int(doc["dispatch"].size()), c.rows) << c.bank;
        EXPECT_EQ(int(topics.size()), c.rows) << c.bank << ": one row per topic id";
        EXPECT_EQ(empty, c.answeredEmpty) << c.bank;
    }
    // The same topic is asked of two banks: the row in grammar_test_syntax must lead to the list
    // that grammar_test_syntax_part3 answers with, question by question.
    const GrammarQuestionList forwarded = GrammarBankRepository::instance().dispatch(
        QStringLiteral("grammar_test_syntax"), QStringLiteral("conjunctions"));
    const GrammarQuestionList own = GrammarBankRepository::instance().dispatch(
        QStringLiteral("grammar_test_syntax_part3"), QStringLiteral("conjunctions"));
    ASSERT_EQ(forwarded.size(), 40) << "a forwarded row answers the other bank's list";
    // Equal sizes are required first, because the loop uses one index for both lists.
    ASSERT_EQ(own.size(), forwarded.size());
    for (int i = 0; i < own.size(); ++i)
        EXPECT_TRUE(forwarded[i].hasSameContent(own[i])) << "position " << i + 1;
}
