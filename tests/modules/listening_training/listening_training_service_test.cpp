/*
 * Checks how listening training scores answers, gathers source words into questions, keeps session
 * totals and lists wordbooks. Words reach the service through an injected `fetchWords` coroutine,
 * so a test scripts the pages, runs question generation with `runTask`, then compares both the
 * questions and the requests made. Two tests go through the fake server instead, one for the
 * paging rules and one for the wordbook list. The shuffle is seeded and the clock is moved by
 * hand, which keeps order, ids and end times repeatable.
 */
#include "support/app_harness.h"

#include "modules/listening_training/services/listening_training_service.h"
#include "modules/listening_training/services/listening_words_source.h"
#include "widgets/effects/effect_random.h"

#include <QSet>

namespace {

using testsupport::Response;

// Builds a word whose id and translation both carry `n`, so `sourceWord(2, ...)` gets "id2" and
// "释义2". Calling it twice with the same `n` and text is how a test makes a repeated word.
ListeningSourceWord sourceWord(int n, QString word, QString example = {}, QString exampleTranslation = {})
{
    return ListeningSourceWord{ QStringLiteral("id%1").arg(n), std::move(word), QStringLiteral("释义%1").arg(n),
        std::move(example), std::move(exampleTranslation) };
}

class ListeningTrainingServiceTest : public testsupport::AppHarness {
protected:
    // The manual clock is what lets the session test expect a fixed millisecond value in the
    // session id and step the end time by exact amounts.
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        useFakeServer();
        useOfflineProbe();
        startServices();
    }

    /// A service over `pages` (answered in turn, then empty pages), recording each request.
    ListeningTrainingService serviceOver(QList<ListeningWordsPage> pages, int goal = 20)
    {
        ListeningTrainingDependencies d;
        // Every service built here starts from the same seed, so two services given the same pages
        // must shuffle alike.
        d.random = std::make_shared<EffectRandom>(7);
        d.dailyGoal = [goal] { return goal; };
        // The queue sits behind a shared pointer so that each copy of the closure takes from the
        // same pages. The captures live in the lambda object, not in the coroutine frame, so the
        // service has to stay alive until its task has finished.
        auto queue = std::make_shared<QList<ListeningWordsPage>>(std::move(pages));
        // Copying the pointer keeps the lambda from capturing `this`.
        auto log = requests;
        d.fetchWords = [queue, log](QString book, bool review, QString mode, int page,
                           int size) -> QCoro::Task<ListeningWordsPage> {
            // The bool prints as 1 or 0, so a review request for the first page of twenty is
            // logged as "b1|1|traditional|1|20".
            log->append(QStringLiteral("%1|%2|%3|%4|%5").arg(book).arg(review).arg(mode).arg(page).arg(size));
            if (queue->isEmpty())
                co_return ListeningWordsPage{};
            co_return queue->takeFirst();
        };
        return ListeningTrainingService(d);
    }

    std::shared_ptr<QStringList> requests = std::make_shared<QStringList>();
};

TEST_F(ListeningTrainingServiceTest, AnswersAreScoredOnTheirNormalisedTexts)
{
    struct Case {
        const char *name;
        QString answer;
        QString correct;
        ListeningAnswerStatus status;
    };
    using S = ListeningAnswerStatus;
    // Similarity is one minus the edit distance over the longer normalised text, and the pass mark
    // lies above 0.8 and no higher than 0.9. A hyphen is removed, not turned into a blank: "из-за"
    // becomes "изза", which is one edit from the five characters of "из за", giving 0.8 and a
    // miss. Two texts that are both empty once normalised count as equal.
    const QList<Case> cases{
        { "case and full stop", QStringLiteral(u"книга"), QStringLiteral(u"Книга."), S::correct },
        { "ten letters, one wrong: 0.9", QStringLiteral(u"абвгдежзиё"), QStringLiteral(u"абвгдежзик"), S::correct },
        { "ten letters, two wrong: 0.8", QStringLiteral(u"абвгдежзёё"), QStringLiteral(u"абвгдежзик"), S::incorrect },
        { "three letters, one wrong", QStringLiteral(u"кот"), QStringLiteral(u"кит"), S::incorrect },
        { "both empty once normalised", QStringLiteral("?!"), QStringLiteral("..."), S::correct },
        { "blanks collapse, dashes go", QStringLiteral(u"  из за  "), QStringLiteral(u"из-за"), S::incorrect },
        { "quotes and guillemets go", QStringLiteral(u"«Привет», мир!"), QStringLiteral(u"привет мир"), S::correct },
        { "ё is not е", QStringLiteral(u"еж"), QStringLiteral(u"ёж"), S::incorrect },
        { "an empty answer", QString(), QStringLiteral(u"книга"), S::incorrect },
        { "a Latin answer", QStringLiteral("kniga"), QStringLiteral(u"книга"), S::incorrect },
    };
    ListeningTrainingService service = serviceOver({});
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(service.checkAnswer(k.answer, k.correct), k.status);
    }
    // Removing the dash leaves two blanks between "Ну" and "да", yet one is expected, so blanks
    // have to be collapsed after the punctuation is gone.
    EXPECT_EQ(ListeningTrainingService::_normalizeAnswer(QStringLiteral(u" Ну — [да], (нет)  {ок} <x> ")),
        QStringLiteral(u"ну да нет ок x"));
    EXPECT_EQ(ListeningTrainingService::_calculateSimilarity(QString(), QStringLiteral("a")), 0.0);
}

TEST_F(ListeningTrainingServiceTest, TheAnswersAccuracyCountsEveryCharacterAndIsNotClamped)
{
    struct Case {
        QString answer;
        QString correct;
        double accuracy;
    };
    // This accuracy ignores case and outer blanks but keeps punctuation, and divides by the length
    // of the correct text. The missing full stop costs one of ten characters, giving 0.9. Ten
    // extra marks against five letters give 1 - 10/5 = -1. An empty correct text yields 0 instead
    // of a division by zero.
    const QList<Case> cases{
        { QStringLiteral(u"это книга"), QStringLiteral(u"Это книга."), 0.9 },
        { QStringLiteral(u"  КНИГА "), QStringLiteral(u"книга"), 1.0 },
        { QStringLiteral(u"книга"), QString(), 0.0 },
        { QStringLiteral(u"книга!!!!!!!!!!"), QStringLiteral(u"книга"), -1.0 },
    };
    for (const Case &k : cases) {
        ListeningAnswer a;
        a.userAnswer = k.answer;
        a.correctAnswer = k.correct;
        EXPECT_DOUBLE_EQ(a.accuracy(), k.accuracy) << k.answer.toStdString();
    }
    // Three edits: k to s, e to i, and an added g.
    EXPECT_EQ(levenshteinDistance(QStringLiteral("kitten"), QStringLiteral("sitting")), 3);
    EXPECT_EQ(levenshteinDistance(QString(), QStringLiteral(u"ёж")), 2);
}

TEST_F(ListeningTrainingServiceTest, QuestionsComeFromEveryPageUntilTheTotalInShuffledOrder)
{
    ListeningWordsPage first{ { sourceWord(1, QStringLiteral(u"дом")), sourceWord(2, QStringLiteral(u"кот")) }, 5 };
    ListeningWordsPage second{ { sourceWord(1, QStringLiteral(u"дом")), sourceWord(3, QString()) }, 5 };
    // A daily goal of 0 falls back to a page size of 20, as the logged requests show.
    ListeningTrainingService service = serviceOver({ first, second }, 0);
    const QList<ListeningQuestion> questions
        = runTask(service.generateQuestionsFromLearningWords(QStringLiteral("b1"), ListeningQuestionType::word, true));
    // Two full pages, then an empty one ends the paging; repeated words stay.
    EXPECT_EQ(*requests,
        (QStringList{ QStringLiteral("b1|1|traditional|1|20"), QStringLiteral("b1|1|traditional|2|20"),
            QStringLiteral("b1|1|traditional|3|20") }));
    ASSERT_EQ(questions.size(), 4);
    // The order depends on the shuffle, so the texts are sorted before comparing. The empty text
    // stays in the list because word questions, unlike sentence questions, keep a word without
    // text.
    QStringList texts;
    for (int i = 0; i < questions.size(); ++i) {
        texts << questions[i].text;
        EXPECT_TRUE(questions[i].id.startsWith(QStringLiteral("b1_")));
        // The suffix is the question's place in the shuffled list, which keeps ids distinct even
        // when the same word occurs twice.
        EXPECT_TRUE(questions[i].id.endsWith(QStringLiteral("_%1").arg(i)));
    }
    texts.sort();
    EXPECT_EQ(
        texts, (QStringList{ QString(), QStringLiteral(u"дом"), QStringLiteral(u"дом"), QStringLiteral(u"кот") }));

    // The same seed shuffles the same way.
    ListeningTrainingService again = serviceOver({ first, second }, 0);
    // Only the texts are compared between the two runs.
    const QList<ListeningQuestion> repeated
        = runTask(again.generateQuestionsFromLearningWords(QStringLiteral("b1"), ListeningQuestionType::word, true));
    for (int i = 0; i < questions.size(); ++i)
        EXPECT_EQ(repeated[i].text, questions[i].text);
}

TEST_F(ListeningTrainingServiceTest, AServerRepeatingItsBatchEndsThePagingAtTheFirstPageWithoutANewWord)
{
    QList<ListeningSourceWord> batch;
    for (int i = 0; i < 10; ++i)
        batch << sourceWord(i, QStringLiteral(u"слово%1").arg(i));
    // With a total of 30, three identical pages would reach the total and ask each word three
    // times. The huge total checks that the stop doesn't depend on the total being met.
    for (const int total : { 30, 1'000'000 }) {
        SCOPED_TRACE(total);
        // The log belongs to the fixture and would otherwise carry the previous total's requests
        // into the count.
        requests->clear();
        // Every page the same ten words, under a total that is never reached.
        QList<ListeningWordsPage> pages;
        // More pages are queued than should be asked for, so it is the service that stops and not
        // the queue running dry.
        for (int i = 0; i < 5; ++i)
            pages << ListeningWordsPage{ batch, total };
        ListeningTrainingService service = serviceOver(pages, 10);
        const QList<ListeningQuestion> questions = runTask(
            service.generateQuestionsFromLearningWords(QStringLiteral("b1"), ListeningQuestionType::word, false));
        EXPECT_EQ(requests->size(), 2) << "the second page brought nothing new";
        ASSERT_EQ(questions.size(), 10) << "each word once";
        QSet<QString> texts;
        for (const ListeningQuestion &q : questions)
            texts.insert(q.text);
        EXPECT_EQ(texts.size(), 10);
    }
}

TEST_F(ListeningTrainingServiceTest, PagingEndsAtThePageThatBringsTooFewNewWords)
{
    // The server answers every page with `size` words under a total never reached: the words of
    // the first page again, with `fresh` of them replaced by words not seen before.
    const QString path = QStringLiteral("/api/learning/words");
    struct Case {
        const char *what;
        int size;
        int fresh;
        int requests;
        int questions;
    };
    // In the first case the nine repeats on page two are dropped: 10 + 1 = 11. In the second,
    // three whole pages give 30 questions although only 10 + 5 + 5 = 20 words are distinct, and
    // the fourth request meets the empty page.
    const Case cases[] = {
        // One new word in ten: the second page ends the paging, its new word kept.
        { "one new word per page of ten", 10, 1, 2, 11 },
        // Half the page new: paging goes on to the page the server ends with no words, and the
        // pages are kept whole, as a page that brings enough is.
        { "half the page new", 10, 5, 4, 30 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The handler counts its own calls and takes that as the page number, without reading the
        // request. A new counter for each case starts again at page one.
        auto served = std::make_shared<int>(0);
        const int size = c.size;
        const int fresh = c.fresh;
        server->onHandler("POST", path, [served, size, fresh](const testsupport::Request &) {
            const int page = ++*served;
            Json words = Json::array();
            // Three pages of words, then an empty one.
            if (page <= 3) {
                for (int i = 0; i < size; ++i) {
                    const bool isNew = page > 1 && i < fresh;
                    // New ids start at 2000 on page two and 3000 on page three, so they can't
                    // clash with the 0 to 9 of the first page or with each other.
                    const int id = isNew ? page * 1000 + i : i;
                    words.push_back({ { "wordId", "w" + std::to_string(id) }, { "word", "слово" + std::to_string(id) },
                        { "translation", "词" } });
                }
            }
            const Json body = { { "code", 2000 }, { "success", true },
                { "data", { { "totalCount", 1000000 }, { "words", words } } } };
            return Response::json(QByteArray::fromStdString(body.dump()));
        });
        ListeningTrainingDependencies d;
        d.random = std::make_shared<EffectRandom>(7);
        d.dailyGoal = [size] { return size; };
        // The real word source is used here, so the request and the parsing of the JSON reply are
        // exercised together with the paging.
        d.fetchWords = &fetchListeningWords;
        ListeningTrainingService service(d);
        const QList<ListeningQuestion> questions = runTask(
            service.generateQuestionsFromLearningWords(QStringLiteral("b1"), ListeningQuestionType::word, false));
        EXPECT_EQ(server->requestCount("POST", path), c.requests);
        EXPECT_EQ(questions.size(), c.questions);
        // The request count is compared per case, so it must start from zero for the next one.
        server->clearRequests();
    }
}

TEST_F(ListeningTrainingServiceTest, AlwaysNewWordsUnderAHugeTotalStopAtWhatOneRunCanUse)
{
    constexpr int cap = ListeningTrainingService::maxWordsPerRun;
    // Each page holds as many words as the goal, so the requests are the cap divided by the goal,
    // rounded up; adding 6 before dividing by 7 does that rounding. The first row needs a cap that
    // 20 divides evenly, and the third a cap above 400 and at most 800. Check these rows when
    // changing the cap.
    const struct Case {
        int goal;
        int requests;
    } cases[] = {
        { 20, cap / 20 },
        { 7, (cap + 6) / 7 },
        { 400, 2 },
        { cap, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.goal);
        ListeningTrainingDependencies d;
        d.random = std::make_shared<EffectRandom>(7);
        d.dailyGoal = [goal = c.goal] { return goal; };
        auto asked = std::make_shared<int>(0);
        // Every page full of words never seen before, under a total of 400,000.
        d.fetchWords = [asked](QString, bool, QString, int page, int size) -> QCoro::Task<ListeningWordsPage> {
            ++*asked;
            ListeningWordsPage out;
            out.total = 400'000;
            // The page number is part of both id and text, so no word repeats and the rule about
            // too few new words can't end the run before the cap does.
            for (int i = 0; i < size; ++i)
                out.words << sourceWord(page * 100'000 + i, QStringLiteral(u"слово%1_%2").arg(page).arg(i));
            co_return out;
        };
        ListeningTrainingService service(d);
        // Has to exist before the run so that it sees the message logged during it.
        LogCapture log;
        const QList<ListeningQuestion> questions = runTask(
            service.generateQuestionsFromLearningWords(QStringLiteral("b1"), ListeningQuestionType::word, true));
        EXPECT_EQ(*asked, c.requests);
        // Words past the cap are cut: a goal of 400 fetches 800 words and still gives exactly
        // `cap` questions.
        EXPECT_EQ(questions.size(), cap);
        // The message is expected even when one page fills the cap exactly, since the total
        // promises far more words.
        EXPECT_TRUE(log.anyContains(QStringLiteral("本次训练上限")));
    }
}

TEST_F(ListeningTrainingServiceTest, SentenceQuestionsUseTheExampleOrATemplateAndSkipWordlessOnes)
{
    ListeningWordsPage page{
        { sourceWord(1, QStringLiteral(u"книга"), QStringLiteral(u"Я читаю книгу."), QStringLiteral("我在读书。")),
            sourceWord(2, QStringLiteral(u"стол")), sourceWord(3, QString()) },
        3
    };
    // The goal of 5 becomes the page size in the logged request, and the review flag prints as 0.
    ListeningTrainingService service = serviceOver({ page }, 5);
    const QList<ListeningQuestion> questions = runTask(
        service.generateQuestionsFromLearningWords(QStringLiteral("b1"), ListeningQuestionType::sentence, false));
    EXPECT_EQ(requests->first(), QStringLiteral("b1|0|traditional|1|5"));
    ASSERT_EQ(questions.size(), 2);
    // The template is picked at random, so any of the five is accepted. The list is shuffled too,
    // which is why the loop tells the questions apart by text and not by position.
    const QStringList templates{ QStringLiteral(u"Это стол."), QStringLiteral(u"Я вижу стол."),
        QStringLiteral(u"Мне нравится стол."), QStringLiteral(u"У меня есть стол."), QStringLiteral(u"Где стол?") };
    for (const ListeningQuestion &q : questions) {
        if (q.text == QStringLiteral(u"Я читаю книгу."))
            EXPECT_EQ(q.translation, QStringLiteral("我在读书。"));
        else {
            EXPECT_TRUE(templates.contains(q.text)) << q.text.toStdString();
            // A template has no translation of its own, so the question carries that of the word.
            EXPECT_EQ(q.translation, QStringLiteral("释义2"));
        }
    }
    ListeningTrainingService empty = serviceOver({});
    EXPECT_TRUE(
        runTask(empty.generateQuestionsFromLearningWords(QStringLiteral("b1"), ListeningQuestionType::word, false))
            .isEmpty());
}

TEST_F(ListeningTrainingServiceTest, ASessionCountsItsAnswersAndEndsWithItsLastQuestion)
{
    // Two questions get three answers. Ending depends on how many answers were given, not on which
    // question they name: q0 is answered twice, and the second answer already ends the session.
    ListeningTrainingService service = serviceOver({});
    QList<ListeningQuestion> questions;
    for (int i = 0; i < 2; ++i)
        questions << ListeningQuestion{ QStringLiteral("q%1").arg(i), ListeningQuestionType::word,
            QStringLiteral(u"дом"), {} };
    ListeningTrainingSession s
        = service.createSession(QStringLiteral("b1"), QStringLiteral("书"), ListeningQuestionType::word, questions);
    EXPECT_TRUE(s.sessionId.startsWith(QStringLiteral("session_1700000000000_")));
    // With no answers or no questions the averages and the progress are 0, not a division by zero.
    EXPECT_EQ(s.accuracy(), 0.0);
    EXPECT_EQ(s.averageAnswerTime(), 0.0);
    EXPECT_EQ(s.totalPlayCount(), 0);
    EXPECT_EQ(ListeningTrainingSession{}.progress(), 0.0);

    // The last two arguments are the answer time and the play count. "дым" against "дом" scores
    // 2/3 and so counts as wrong.
    s = service.updateSessionProgress(
        s, service.recordAnswer(QStringLiteral("q0"), QStringLiteral(u"дым"), QStringLiteral(u"дом"), 4, 2));
    EXPECT_FALSE(s.endTime.has_value());
    clock->clock.advance(3000);
    s = service.updateSessionProgress(
        s, service.recordAnswer(QStringLiteral("q0"), QStringLiteral(u"дом"), QStringLiteral(u"дом"), 3, 1));
    // Asserted, not just expected, because the next line dereferences the optional.
    ASSERT_TRUE(s.endTime.has_value());
    const QDateTime firstEnd = *s.endTime;
    clock->clock.advance(1000);
    // An answer after the end is still counted and moves the end time forward. The index reaches 3
    // of 2 questions, so progress reads 150.0% and isn't clamped.
    const ListeningTrainingSession later = service.updateSessionProgress(
        s, service.recordAnswer(QStringLiteral("q1"), QString(), QStringLiteral(u"дом"), 0, 0));
    EXPECT_EQ(later.currentIndex, 3);
    EXPECT_GT(*later.endTime, firstEnd);
    EXPECT_EQ(later.questions.get(), s.questions.get()); // one question list for every copy
    EXPECT_EQ(s.answers.size(), 2); // the older copy keeps its own answers
    // Only the second answer is right, giving 1/3. The times 4, 3 and 0 average 7/3, and the plays
    // 2, 1 and 0 add up to 3.
    EXPECT_EQ(later.correctCount(), 1);
    EXPECT_NEAR(later.accuracy(), 1.0 / 3.0, 1e-9);
    EXPECT_NEAR(later.averageAnswerTime(), 7.0 / 3.0, 1e-9);
    EXPECT_EQ(later.totalPlayCount(), 3);
    EXPECT_TRUE(later.toString().endsWith(QStringLiteral(", dictionary: 书, progress: 150.0%)")))
        << later.toString().toStdString();
}

TEST_F(ListeningTrainingServiceTest, WordbooksWithoutAnIdAreDroppedAndFailuresGiveNone)
{
    // The adjacent literals join into one JSON body with four books: one complete, one without an
    // id, one with an empty id, and one with nothing but an id. The count arrives as 12.0 and must
    // be read as a whole number.
    server->on("POST", QStringLiteral("/api/wordbooks/userWordbooks"),
        Response::json(QByteArray(R"({"code":2000,"success":true,"data":[)"
                                  R"({"wordbookId":"b1","title":"基础","wordCount":12.0,"category":"考试"},)"
                                  R"({"title":"无id"},{"wordbookId":""},{"wordbookId":"b2"}]})")));
    ListeningTrainingService service = serviceOver({});
    const QList<UserWordbook> books = runTask(service.getUserWordbooks());
    ASSERT_EQ(books.size(), 2);
    EXPECT_EQ(books[0].wordCount, 12);
    EXPECT_EQ(books[0].category, QStringLiteral("考试"));
    // A book with only an id is kept, with default title and category and a word count of 0.
    EXPECT_EQ(books[1].title, QStringLiteral("未知词书"));
    EXPECT_EQ(books[1].category, QStringLiteral("其它"));
    EXPECT_EQ(books[1].toString(), QStringLiteral("UserWordbook(id: b2, title: 未知词书, wordCount: 0)"));
    // Equality looks at the id alone: title, count and category all differ here.
    EXPECT_EQ(books[0], (UserWordbook{ QStringLiteral("b1"), QStringLiteral("别的"), {}, 0, {} }));

    // The first body can't be parsed; the second is valid JSON, but its `data` is an object where
    // a list is needed. Both must give an empty list and not an error that reaches the caller.
    for (const QByteArray &bad : { QByteArray("not json"), QByteArray(R"({"code":2000,"data":{"x":1}})") }) {
        server->on("POST", QStringLiteral("/api/wordbooks/userWordbooks"), Response::json(bad));
        EXPECT_TRUE(runTask(service.getUserWordbooks()).isEmpty());
    }
}

} // namespace
