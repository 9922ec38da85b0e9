/*
 * Runs MorphologyService against a fake loopback server: a test sets the answer for a path, drives
 * the returned task with runTask, then checks the record, the toasts and often the requests. Smart
 * analysis answers are remembered across service objects, so a test that wants a new answer for
 * the same word has to call forgetAnswers first. Toasts also carry state from one failure to the
 * next. takeToasts clears that state between independent cases, while takeToastsFromWindow leaves
 * it in place for tests about repeated failures.
 */
#include "global/services/morphology/morph_fixture.h"
#include "global/services/morphology/morphology_service.h"
#include "support/hostile_bodies.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using testsupport::Response;

const QString kSmartPath = QStringLiteral("/api/morph/smart-analysis");
const QString kDeclensionPath = QStringLiteral("/api/morph/declension");
// Shown when there is no usable object to read: an error status, an empty body, JSON that is not
// an object, or no connection.
const QString kUnavailable = QStringLiteral(u"形态学分析服务暂时不可用");
// Shown when a body came back but could not be parsed, or held a value of the wrong kind.
const QString kConnectFailed = QStringLiteral(u"网络或者服务器连接失败，请检查网络设置或稍后重试，请稍后重试");

class MorphologyServiceTest : public testsupport::MorphServerTest {
protected:
    // GoogleTest constructs this member before SetUp puts the loopback address in the environment,
    // so the tests depend on the service looking the address up after its construction.
    MorphologyService service;
};

TEST_F(MorphologyServiceTest, SmartAnalysisFailuresGiveNothingAndTheirToast)
{
    struct Case {
        const char *name;
        Response answer;
        QString toast;
    };
    // The 500 carries a body that would decode, so the status alone makes it fail. Content type
    // does not change the outcome: an array fails alike as JSON and as text. In the last case a
    // string score deep inside pos_tags is enough to reject the whole answer.
    const Case cases[] = {
        { "status 500", Response::json(500, R"({"input":"дом"})"), kUnavailable },
        { "status 204", Response::text(204, ""), kUnavailable },
        { "empty body", Response::text(200, ""), kUnavailable },
        { "JSON array", Response::json(200, R"([{"input":"дом"}])"), kUnavailable },
        { "array as text", Response::text(200, R"([1, 2])"), kUnavailable },
        { "not JSON", Response::text(200, "<html>oops</html>"), kConnectFailed },
        { "malformed JSON body", Response::json(200, R"({"input": )"), kConnectFailed },
        { "wrong kind", Response::json(200, R"({"confidence":"high"})"), kConnectFailed },
        { "wrong kind in an unkept key",
            Response::json(200, R"({"analysis":{"pos_tagging":{"pos_tags":[{"score":"1"}]}}})"), kConnectFailed },
    };
    for (const Case &c : cases) {
        // Clearing the log makes the count below belong to this case alone. All cases ask for the
        // same word, so a count of one shows both that nothing was retried and that the previous
        // failure was not remembered.
        morph->clearRequests();
        morph->on("GET", kSmartPath, c.answer);
        const auto result = runTask(service.smartAnalysis(QStringLiteral("ru"), QStringLiteral(u"дом")));
        EXPECT_FALSE(result) << c.name;
        // Neighbouring cases expect the same toast. takeToasts ends the failure episode after each
        // one; without that, the second case would stay silent.
        EXPECT_EQ(takeToasts(), QStringList{ c.toast }) << c.name;
        EXPECT_EQ(morphRequests(kSmartPath), 1) << c.name;
    }
}

TEST_F(MorphologyServiceTest, AFailingServerIsToastedOncePerEpisodeOfFailures)
{
    // A run asks one word per question, each well past the toast's repeat window.
    QStringList shown;
    // The step of 10000 is longer than the 6000 with which the fixture passes the duplicate
    // window, so only the episode rule can hold a toast back. The toasts are read without
    // forgetting the last one, which keeps the episode open between words.
    const auto askAfterAQuestion = [&](const QString &word) {
        clock->clock.advance(10000);
        const bool answered = runTask(service.smartAnalysis(QStringLiteral("ru"), word)).has_value();
        shown << takeToastsFromWindow(false);
        return answered;
    };
    morph->on("GET", kSmartPath, Response::json(500, R"({})"));
    for (const QString &word : { QStringLiteral(u"дом"), QStringLiteral(u"кот"), QStringLiteral(u"лес") })
        EXPECT_FALSE(askAfterAQuestion(word));
    // On its own this body would give the other toast, but a different kind of failure still
    // belongs to the running episode and stays silent.
    morph->on("GET", kSmartPath, Response::text(200, "<html>oops</html>"));
    EXPECT_FALSE(askAfterAQuestion(QStringLiteral(u"вода")));
    // Four failures, one toast, and it is the one of the first failure.
    EXPECT_EQ(shown, QStringList{ kUnavailable });

    // A success ends the episode: the next failure is a new one and is told again.
    shown.clear();
    morph->on("GET", kSmartPath, Response::json(200, R"({"input":"дом"})"));
    // This word failed at the start of the test and succeeds now, so the earlier failure was not
    // kept as its answer.
    EXPECT_TRUE(askAfterAQuestion(QStringLiteral(u"дом")));
    morph->on("GET", kSmartPath, Response::json(500, R"({})"));
    EXPECT_FALSE(askAfterAQuestion(QStringLiteral(u"кот")));
    EXPECT_FALSE(askAfterAQuestion(QStringLiteral(u"лес")));
    EXPECT_EQ(shown, QStringList{ kUnavailable });
    // Three failures, one unreadable body, one success and two more failures make seven: silence
    // about a failure does not mean the request was skipped.
    EXPECT_EQ(morphRequests(kSmartPath), 7);
}

TEST_F(MorphologyServiceTest, OneAnswerServesEveryCardOfAWord)
{
    // The delay keeps the answer outstanding while both clients ask, so the second call cannot
    // simply find a finished result.
    morph->on("GET", kSmartPath, Response::json(R"({"input":"дом"})").withDelay(50));
    // The cards of one question ask at once, each through its own client.
    MorphologyService other;
    // Both tasks are created before either is run to its end. Waiting for the first one here would
    // test only the remembered answer, not the sharing of a request under way.
    auto first = service.smartAnalysis(QStringLiteral("ru"), QStringLiteral(u"дом"));
    auto second = other.smartAnalysis(QStringLiteral("ru"), QStringLiteral(u"дом"));
    EXPECT_TRUE(runTask(std::move(first)));
    EXPECT_TRUE(runTask(std::move(second)));
    EXPECT_EQ(morphRequests(kSmartPath), 1);
    // The result page and every rebuild later ask again; another word is its own request.
    clock->clock.advance(60000);
    // Moving the clock by 60000 does not make the answer expire; the count below rises only for
    // the other word.
    const auto again = runTask(service.smartAnalysis(QStringLiteral("ru"), QStringLiteral(u"дом")));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->input, QStringLiteral(u"дом"));
    // The fake server still replies with дом as input, yet this is a new request: answers are kept
    // by the word asked, not by the word in the reply.
    EXPECT_TRUE(runTask(service.smartAnalysis(QStringLiteral("ru"), QStringLiteral(u"кот"))));
    EXPECT_EQ(morphRequests(kSmartPath), 2);

    // A failure on its way serves those asking meanwhile, and is not kept: a retry asks again.
    morph->on("GET", kSmartPath, Response::json(500, R"({})").withDelay(50));
    // Two callers share one failing request, so the count goes from 2 to 3 and the window shows a
    // single toast for both.
    auto failing = service.smartAnalysis(QStringLiteral("ru"), QStringLiteral(u"лес"));
    auto alsoFailing = other.smartAnalysis(QStringLiteral("ru"), QStringLiteral(u"лес"));
    EXPECT_FALSE(runTask(std::move(failing)));
    EXPECT_FALSE(runTask(std::move(alsoFailing)));
    EXPECT_EQ(morphRequests(kSmartPath), 3);
    EXPECT_EQ(takeToastsFromWindow(false), QStringList{ kUnavailable });
    EXPECT_FALSE(runTask(service.smartAnalysis(QStringLiteral("ru"), QStringLiteral(u"лес"))));
    // The retry brings a fourth request. Had the failure been remembered, the count would have
    // stayed at 3.
    EXPECT_EQ(morphRequests(kSmartPath), 4);
}

TEST_F(MorphologyServiceTest, AnObjectServedAsPlainTextDecodesAndSendsTheQueryInOrder)
{
    // The object is served as plain text and is still decoded, and the whole number 1 is accepted
    // for the floating point confidence.
    morph->on("GET", kSmartPath, Response::text(200, R"({"input":"дом","primary_pos":"NOUN","confidence":1})"));
    const auto result = runTask(service.smartAnalysis(QStringLiteral("ru"), QStringLiteral(u"дом")));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->primaryPos, QStringLiteral("NOUN"));
    EXPECT_DOUBLE_EQ(result->confidence, 1.0);
    EXPECT_TRUE(takeToasts().isEmpty());
    const testsupport::Request sent = morph->lastRequest();
    // The lists compare in order: word goes out before language, although the method takes the
    // language first. Full decoding turns the percent-encoded Cyrillic back into text for the
    // comparison.
    EXPECT_EQ(sent.query().queryItems(QUrl::FullyDecoded),
        (QList<QPair<QString, QString>>{ { QStringLiteral("word"), QStringLiteral(u"дом") },
            { QStringLiteral("language"), QStringLiteral("ru") } }));
}

TEST_F(MorphologyServiceTest, PronounAnalysisWithoutItsTableIsCompletedFromTheBuiltInTable)
{
    struct Case {
        const char *name;
        QByteArray body;
        QString word;
        std::optional<QString> expectedNormalForm; ///< of the noun table; none: no table
    };
    // The lookup ignores letter case and surrounding spaces, so "Меня " finds я. A table from the
    // server is kept even with no cells, since its presence is what counts. Nothing is added for a
    // pronoun the built-in table lacks, or for a tag other than exactly NPRO.
    const Case cases[] = {
        { "pronoun without table", R"({"input":"x","primary_pos":"NPRO"})", QStringLiteral(u"Меня "),
            QStringLiteral(u"я") },
        { "server table kept", R"({"primary_pos":"NPRO","analysis":{"comprehensive_changes":
            {"noun_declension":{"normal_form":"сервер","cells":[]}}}})",
            QStringLiteral(u"меня"), QStringLiteral(u"сервер") },
        { "unknown pronoun", R"({"primary_pos":"NPRO"})", QStringLiteral(u"некто"), std::nullopt },
        { "tag must match exactly", R"({"primary_pos":"NPRO,anim"})", QStringLiteral(u"меня"), std::nullopt },
        { "noun left alone", R"({"primary_pos":"NOUN"})", QStringLiteral(u"меня"), std::nullopt },
    };
    for (const Case &c : cases) {
        MorphologyService::forgetAnswers(); // each case is a new answer for the same words
        morph->on("GET", kSmartPath, Response::json(200, c.body));
        const auto result = runTask(service.smartAnalysis(QStringLiteral("ru"), c.word));
        ASSERT_TRUE(result) << c.name;
        const auto &noun = result->analysis.comprehensiveChanges.nounDeclension;
        // Presence is compared first and ends the test on a mismatch, so the expected value is
        // read only when there is one.
        ASSERT_EQ(noun.has_value(), c.expectedNormalForm.has_value()) << c.name;
        if (noun)
            EXPECT_EQ(noun->normalForm, *c.expectedNormalForm) << c.name;
    }
}

TEST_F(MorphologyServiceTest, DeclensionFallsBackToThePronounTableOnlyWithoutPosOrForNpro)
{
    struct Case {
        const char *name;
        Response answer;
        QString word;
        std::optional<QString> pos;
        std::optional<QString> expectedNormalForm;
    };
    // The served normal form differs from the built-in я on purpose, so the result tells which
    // source it came from.
    const QByteArray served
        = R"({"input":"меня","normal_form":"сервер","pos":"NPRO","cells":[{"case":"nomn","form":"я"}]})";
    // An error status, an empty body and a value of the wrong kind all lead to the pronoun table:
    // его gives он, нас gives мы. Asking for NOUN blocks it even for меня, and дом is not in the
    // table, so both give nothing.
    const Case cases[] = {
        { "server answers", Response::json(200, served), QStringLiteral(u"меня"), std::nullopt,
            QStringLiteral(u"сервер") },
        { "500 without pos", Response::json(500, "{}"), QStringLiteral(u"меня"), std::nullopt, QStringLiteral(u"я") },
        { "500 with NPRO", Response::json(500, "{}"), QStringLiteral(u"меня"), QStringLiteral("NPRO"),
            QStringLiteral(u"я") },
        { "500 with NOUN", Response::json(500, "{}"), QStringLiteral(u"меня"), QStringLiteral("NOUN"), std::nullopt },
        { "500 for a noun", Response::json(500, "{}"), QStringLiteral(u"дом"), std::nullopt, std::nullopt },
        { "empty body", Response::text(200, ""), QStringLiteral(u"его"), std::nullopt, QStringLiteral(u"он") },
        { "204", Response::text(204, ""), QStringLiteral(u"его"), std::nullopt, QStringLiteral(u"он") },
        { "wrong kind", Response::json(200, R"({"cells":[{"form":7}]})"), QStringLiteral(u"нас"), std::nullopt,
            QStringLiteral(u"мы") },
        { "cells not objects", Response::json(200, R"({"cells":["я"]})"), QStringLiteral(u"дом"), std::nullopt,
            std::nullopt },
    };
    for (const Case &c : cases) {
        // The first two cases ask for the same word without a pos, and the second still sees its
        // own 500. Declension answers are thus not remembered, and no forgetAnswers is needed
        // here.
        morph->on("GET", kDeclensionPath, c.answer);
        const auto result = runTask(service.declension(QStringLiteral("ru"), c.word, c.pos));
        ASSERT_EQ(result.has_value(), c.expectedNormalForm.has_value()) << c.name;
        if (result)
            EXPECT_EQ(result->normalForm, *c.expectedNormalForm) << c.name;
        const testsupport::Request sent = morph->lastRequest();
        EXPECT_EQ(sent.queryValue(QStringLiteral("pos")), c.pos.value_or(QString())) << c.name;
        // An absent pos and an empty one would both read as an empty string above, so the number
        // of items, two or three, shows that the parameter is really left out.
        EXPECT_EQ(sent.query().queryItems().size(), c.pos ? 3 : 2) << c.name;
    }
    EXPECT_TRUE(takeToasts().isEmpty());
}

TEST_F(MorphologyServiceTest, TheOtherMethodsGiveTheirRecordOrNothingAndNeverToast)
{
    struct Method {
        const char *name;
        QString path;
        QByteArray body;
        std::function<bool(MorphologyService &)> call; ///< whether a record came back
    };
    // The lambdas below capture these two by reference, so they have to stay alive as long as the
    // table of methods is in use.
    const QString ru = QStringLiteral("ru");
    const QString word = QStringLiteral(u"идти");
    const Method methods[] = {
        { "rootAspectAnalysis", QStringLiteral("/api/morph/root-aspect-analysis"),
            R"({"input":"идти","root_analysis":[{"root":"ид","aspect":"impf","aspect_pair":{"aspect":"perf","word":"пойти"}}]})",
            [&](MorphologyService &s) { return runTask(s.rootAspectAnalysis(ru, word)).has_value(); } },
        { "verbConjugation", QStringLiteral("/api/morph/verb-conjugation"), R"({"cells":[{"type":"gerund"}]})",
            [&](MorphologyService &s) { return runTask(s.verbConjugation(ru, word)).has_value(); } },
        { "adjectiveDeclension", QStringLiteral("/api/morph/adjective-declension"), R"({"cells":[]})",
            [&](MorphologyService &s) { return runTask(s.adjectiveDeclension(ru, word)).has_value(); } },
        { "spellCheck", QStringLiteral("/api/morph/spell-check"), R"({"suggestions":["идти"],"is_known":true})",
            [&](MorphologyService &s) { return runTask(s.spellCheck(ru, word)).has_value(); } },
        { "comprehensiveChanges", QStringLiteral("/api/morph/comprehensive-changes"), R"({"pos":"INFN"})",
            [&](MorphologyService &s) { return runTask(s.comprehensiveChanges(word)).has_value(); } },
    };
    // The set covers an error status, two empty answers, a list instead of an object, text that is
    // not JSON, and a number where input needs a string.
    const Response failures[] = { Response::json(500, "{}"), Response::text(204, ""), Response::text(200, ""),
        Response::json(200, "[]"), Response::text(200, "nope"), Response::json(200, R"({"input":5})") };
    for (const Method &m : methods) {
        morph->on("GET", m.path, Response::json(200, m.body));
        EXPECT_TRUE(m.call(service)) << m.name;
        // comprehensiveChanges takes no language argument, yet its request is expected to carry ru
        // like the others.
        EXPECT_EQ(morph->lastRequest().queryValue(QStringLiteral("language")), ru) << m.name;
        for (const Response &failure : failures) {
            morph->on("GET", m.path, failure);
            // The word is the same one that just succeeded, so a nothing here also shows that
            // these methods do not reuse an earlier answer.
            EXPECT_FALSE(m.call(service)) << m.name << " " << failure.status << " " << failure.body.constData();
        }
    }
    EXPECT_TRUE(takeToasts().isEmpty());
}

TEST_F(MorphologyServiceTest, AnUnreachableServerGivesNothingWithoutHanging)
{
    // The address changes after the service was built, and the next call already uses it. The
    // fixture's teardown restores the variable, so later tests are not affected.
    qputenv("ZORVIK_MORPH_BASE_URL", "http://127.0.0.1:1");
    EXPECT_FALSE(runTask(service.smartAnalysis(QStringLiteral("ru"), QStringLiteral(u"дом"))));
    EXPECT_EQ(takeToasts(), QStringList{ kUnavailable });
    // The pronoun table needs no server: тебя still resolves to ты when the connection fails.
    const auto table = runTask(service.declension(QStringLiteral("ru"), QStringLiteral(u"тебя")));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->normalForm, QStringLiteral(u"ты"));
}

TEST_F(MorphologyServiceTest, AnswersNestedTooDeepFailCleanlyInEveryMethod)
{
    const QString ru = QStringLiteral("ru");
    const QString word = QStringLiteral(u"дом");
    struct Method {
        const char *name;
        QString path;
        std::function<bool(MorphologyService &)> call; ///< whether a record came back
    };
    // The path serves twice: it is where the deep answer is placed, and it later decides whether a
    // toast is expected.
    const Method methods[] = {
        { "smartAnalysis", kSmartPath,
            [&](MorphologyService &s) { return runTask(s.smartAnalysis(ru, word)).has_value(); } },
        { "rootAspectAnalysis", QStringLiteral("/api/morph/root-aspect-analysis"),
            [&](MorphologyService &s) { return runTask(s.rootAspectAnalysis(ru, word)).has_value(); } },
        { "verbConjugation", QStringLiteral("/api/morph/verb-conjugation"),
            [&](MorphologyService &s) { return runTask(s.verbConjugation(ru, word)).has_value(); } },
        { "adjectiveDeclension", QStringLiteral("/api/morph/adjective-declension"),
            [&](MorphologyService &s) { return runTask(s.adjectiveDeclension(ru, word)).has_value(); } },
        { "declension", kDeclensionPath,
            [&](MorphologyService &s) { return runTask(s.declension(ru, word)).has_value(); } },
        { "spellCheck", QStringLiteral("/api/morph/spell-check"),
            [&](MorphologyService &s) { return runTask(s.spellCheck(ru, word)).has_value(); } },
        { "comprehensiveChanges", QStringLiteral("/api/morph/comprehensive-changes"),
            [&](MorphologyService &s) { return runTask(s.comprehensiveChanges(word)).has_value(); } },
    };
    for (const int depth : testsupport::hostileDepths) {
        const QByteArray body = testsupport::deepAnswer(depth, R"("input":"дом")");
        // As JSON the client refuses it; as text the service parses the body itself.
        const struct {
            const char *served;
            Response answer;
        } forms[] = { { "as JSON", Response::json(200, body) }, { "as text", Response::text(200, body) } };
        for (const auto &[served, answer] : forms) {
            for (const Method &m : methods) {
                // Four nested choices lead to one expectation, so the trace names the method,
                // depth and form that failed.
                SCOPED_TRACE(testing::Message() << m.name << " depth " << depth << " " << served);
                morph->on("GET", m.path, answer);
                EXPECT_FALSE(m.call(service));
                // Only the smart analysis speaks, with the Part's text for an answer it cannot read.
                const QStringList toasts = takeToasts();
                // Toasts are taken after every call, also for the silent methods. This ties a
                // toast to the method that raised it and ends the episode, so the next smart
                // analysis failure is shown again.
                if (m.path == kSmartPath)
                    EXPECT_EQ(toasts, QStringList{ kConnectFailed });
                else
                    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u'|').toStdString();
            }
        }
    }
    // Still serving afterwards.
    morph->on("GET", kSmartPath, Response::json(200, R"({"input":"дом","primary_pos":"NOUN"})"));
    // The same word was refused in each round above. Success now shows that no refusal was
    // remembered and that the service object still works.
    EXPECT_TRUE(runTask(service.smartAnalysis(ru, word)));
}

} // namespace
