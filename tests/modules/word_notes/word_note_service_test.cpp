/*
 * Checks how word-note records turn into JSON and back, and how WordNoteService fetches, keeps and
 * drops the note list, using a scripted HTTP server and a clock moved by hand. The record tests
 * work on JSON text alone. A service test scripts the answer for a path with server->on, runs the
 * service's coroutine to its end with runTask, and then judges caching mainly by counting list
 * requests. The service is one shared instance, so a test that wants a second fetch first has to
 * let the kept list expire, invalidate it or change the user.
 */
#include "word_notes_fixture.h"

#include <stdexcept>

namespace {

using notestest::bodyOf;
using notestest::note;
using notestest::notesEnvelope;
using notestest::Response;

// A bare test base: these tests touch neither server, clock nor signed-in user, so they can run in
// any order.
class WordNoteRecordTest : public ::testing::Test { };

TEST_F(WordNoteRecordTest, DecodesTheSevenKeysAndRefusesWrongTypes)
{
    // The two times differ in form on purpose: one has a blank separator and no fraction, the
    // other a T and milliseconds. Neither names a zone, so both are expected as local time, which
    // is what QDateTime(QDate, QTime) builds.
    const WordNote full = WordNote::fromJson(Json::parse(R"({"noteId":7,"wordId":"w1","title":"标题",
        "content":"内容","isShared":1,"createdAt":"2024-05-01 08:30:00","updatedAt":"2024-05-02T09:15:30.250"})"));
    EXPECT_EQ(full.noteId, 7);
    EXPECT_EQ(full.wordId, QStringLiteral("w1"));
    EXPECT_EQ(full.title, QStringLiteral("标题"));
    EXPECT_EQ(full.content, QStringLiteral("内容"));
    EXPECT_TRUE(full.shared());
    // ASSERT and not EXPECT, because the next line dereferences the optional, which is undefined
    // when it is empty.
    ASSERT_TRUE(full.createdAt);
    EXPECT_EQ(*full.createdAt, QDateTime(QDate(2024, 5, 1), QTime(8, 30)));
    ASSERT_TRUE(full.updatedAt);
    EXPECT_EQ(*full.updatedAt, QDateTime(QDate(2024, 5, 2), QTime(9, 15, 30, 250)));

    struct Case {
        const char *name;
        const char *json;
        bool decodes;
    };
    // A missing key and an explicit null both count as absent. A present value of the wrong JSON
    // type throws instead of being converted: 7.5 is not cut to 7, "7" is not read as a number and
    // true does not stand for 1. The two dates are the exception, since an unreadable one just
    // stays absent.
    const Case cases[] = {
        { "only content", R"({"content":"x"})", true },
        { "nothing at all", R"({})", true },
        { "nulls", R"({"noteId":null,"wordId":null,"title":null,"isShared":null,"createdAt":null})", true },
        { "noteId as text", R"({"noteId":"7","content":"x"})", false },
        { "noteId fractional", R"({"noteId":7.5,"content":"x"})", false },
        { "wordId as number", R"({"wordId":12,"content":"x"})", false },
        { "title as list", R"({"title":["a"],"content":"x"})", false },
        { "content as number", R"({"content":3})", false },
        { "isShared as bool", R"({"isShared":true,"content":"x"})", false },
        { "not an object", R"("note")", false },
        { "dates of any kind never fail", R"({"createdAt":12345,"updatedAt":{"a":1},"content":"x"})", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Json json = Json::parse(c.json);
        // std::exception is the common base, so both a type error from the JSON library and an
        // exception thrown by the decoder itself satisfy the refusal.
        if (c.decodes)
            EXPECT_NO_THROW(WordNote::fromJson(json));
        else
            EXPECT_THROW(WordNote::fromJson(json), std::exception);
    }
    // content is not optional in the record: without its key it becomes an empty string, and an
    // absent isShared reads as not shared.
    const WordNote bare = WordNote::fromJson(Json::parse(R"({})"));
    EXPECT_EQ(bare.content, QString());
    EXPECT_FALSE(bare.shared());
    // The cast selects the overload taking a pointer. A try block is used instead of EXPECT_THROW
    // because the text of the exception is checked too; ADD_FAILURE covers the case where nothing
    // is thrown.
    try {
        WordNote::fromJson(static_cast<const Json *>(nullptr));
        ADD_FAILURE() << "an absent map must be refused";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "JSON数据不能为空");
    }
}

TEST_F(WordNoteRecordTest, ServerTimesReadWithABlankOrNotAtAll)
{
    struct Case {
        const char *name;
        Json value;
        std::optional<QDateTime> expected;
    };
    // Outer blanks are trimmed and an inner blank is accepted in place of the T. The number
    // 20240501 looks like a date but is not text, so it gives nothing, just like null and a string
    // of blanks.
    const Case cases[] = {
        { "blank between date and time", "2024-05-01 08:30:00", QDateTime(QDate(2024, 5, 1), QTime(8, 30)) },
        { "blanks around", "  2024-05-01T08:30:00  ", QDateTime(QDate(2024, 5, 1), QTime(8, 30)) },
        { "with milliseconds", "2024-05-01T08:30:00.125", QDateTime(QDate(2024, 5, 1), QTime(8, 30, 0, 125)) },
        { "UTC", "2024-05-01T08:30:00Z", QDateTime(QDate(2024, 5, 1), QTime(8, 30), Qt::UTC) },
        { "no date", "tomorrow", std::nullopt },
        { "empty", "   ", std::nullopt },
        { "a number", 20240501, std::nullopt },
        { "null", Json(), std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QDateTime> read = WordNote::_parseDateTime(&c.value);
        ASSERT_EQ(read.has_value(), c.expected.has_value());
        // Comparing milliseconds since the epoch compares instants, so the UTC row holds whatever
        // time zone the machine is set to and however the parsed value stores its zone.
        if (read)
            EXPECT_EQ(read->toMSecsSinceEpoch(), c.expected->toMSecsSinceEpoch());
    }
}

TEST_F(WordNoteRecordTest, BodiesKeepTheirKeysOrderAndOmitWhatIsAbsent)
{
    struct Case {
        const char *name;
        Json written;
        const char *expected;
    };
    // Five milliseconds make the zero padding visible: the expected text ends in .005, not .5.
    const QDateTime when(QDate(2024, 3, 5), QTime(10, 0, 0, 5));
    // An absent optional leaves its key out instead of writing null, while content is written even
    // when empty. The two requests differ in ways that are easy to mix up: create puts title after
    // content and shares by default (isShared 1), update puts title before content and defaults to
    // 0.
    const Case cases[] = {
        { "create without title, share off",
            CreateWordNoteRequest{ .wordId = QStringLiteral("w1"), .content = QStringLiteral("c"), .isShared = 0 }
                .toJson(),
            R"({"wordId":"w1","content":"c","isShared":0})" },
        { "create with title",
            CreateWordNoteRequest{
                .wordId = QStringLiteral("w1"), .title = QStringLiteral("t"), .content = QStringLiteral("c") }
                .toJson(),
            R"({"wordId":"w1","content":"c","title":"t","isShared":1})" },
        { "update",
            UpdateWordNoteRequest{
                .noteId = 9, .title = QStringLiteral("t"), .content = QStringLiteral("c"), .isShared = 1 }
                .toJson(),
            R"({"noteId":9,"title":"t","content":"c","isShared":1})" },
        { "update without id or title", UpdateWordNoteRequest{ .content = QStringLiteral("c") }.toJson(),
            R"({"content":"c","isShared":0})" },
        { "note",
            WordNote{ .noteId = 1,
                .wordId = QStringLiteral("w"),
                .content = QStringLiteral("c"),
                .isShared = 0,
                .updatedAt = when }
                .toJson(),
            R"({"noteId":1,"wordId":"w","content":"c","isShared":0,"updatedAt":"2024-03-05T10:00:00.005"})" },
        { "empty note", WordNote{}.toJson(), R"({"content":""})" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Expected text is parsed and dumped again, so its spacing is irrelevant, but key order
        // still counts because Json keeps keys in the order they were inserted.
        EXPECT_EQ(c.written.dump(), Json::parse(c.expected).dump());
    }
}

TEST_F(WordNoteRecordTest, CopyKeepsIdentityAndTimesAndTheOldTitleWithoutANewOne)
{
    const WordNote old{ .noteId = 3,
        .wordId = QStringLiteral("w"),
        .title = QStringLiteral("旧"),
        .content = QStringLiteral("a"),
        .isShared = 0,
        .createdAt = QDateTime(QDate(2024, 1, 1), QTime(1, 0)),
        .updatedAt = QDateTime(QDate(2024, 1, 2), QTime(1, 0)) };
    // Without a third argument the old title stays. updatedAt is carried over as well, so a copy
    // does not look freshly changed until the server says so.
    const WordNote same = old.copyWith(QStringLiteral("b"), 1);
    EXPECT_EQ(same.title, QStringLiteral("旧"));
    EXPECT_EQ(same.content, QStringLiteral("b"));
    EXPECT_EQ(same.isShared, 1);
    EXPECT_EQ(same.noteId, old.noteId);
    EXPECT_EQ(same.createdAt, old.createdAt);
    EXPECT_EQ(same.updatedAt, old.updatedAt);
    EXPECT_EQ(old.copyWith(QStringLiteral("b"), 0, QStringLiteral("新")).title, QStringLiteral("新"));
}

TEST_F(WordNoteRecordTest, ListAndCreateDecodersDropWhatTheyCannotRead)
{
    // A null body becomes a failure with code -1 that still carries an empty list, so callers can
    // loop over data without testing it first.
    const ApiResponse<QList<WordNote>> none = WordNoteListModelFactory::fromJson(nullptr);
    EXPECT_EQ(none.success, false);
    EXPECT_EQ(none.message, QStringLiteral("响应数据为空"));
    EXPECT_EQ(none.code, -1);
    ASSERT_TRUE(none.data);
    EXPECT_TRUE(none.data->isEmpty());

    struct Case {
        const char *name;
        const char *body;
        QList<qint64> ids;
    };
    // One bad element costs only itself. In the second row "2" is text and null is no object, so
    // both go, while note 3 stays although it has no content, giving { 1, 3 }.
    const Case cases[] = {
        { "two notes", R"({"success":true,"data":[{"noteId":1,"content":"a"},{"noteId":2,"content":"b"}]})", { 1, 2 } },
        { "a wrongly typed note is left out",
            R"({"success":true,"data":[{"noteId":1,"content":"a"},{"noteId":"2"},null,{"noteId":3}]})", { 1, 3 } },
        { "data no list", R"({"success":true,"data":{"noteId":1}})", {} },
        { "no data", R"({"success":false,"message":"失败"})", {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Json body = Json::parse(c.body);
        const ApiResponse<QList<WordNote>> r = WordNoteListModelFactory::fromJson(&body);
        ASSERT_TRUE(r.data);
        QList<qint64> ids;
        // A note decoded without an id would show up as -1 and fail the comparison, instead of
        // throwing here.
        for (const WordNote &n : *r.data)
            ids.append(n.noteId.value_or(-1));
        EXPECT_EQ(ids, c.ids);
    }

    const Json created = Json::parse(R"({"success":true,"data":{"noteId":5,"content":"c"}})");
    EXPECT_EQ(CreateWordNoteModelFactory::fromJson(&created).data->noteId, 5);
    // The top level has a content key, which a note also has, but without data the envelope must
    // not be taken for a note itself.
    const Json bare = Json::parse(R"({"success":true,"code":2000,"content":"not a note"})");
    EXPECT_FALSE(CreateWordNoteModelFactory::fromJson(&bare).data);
    // For a single note a decoding failure leaves data absent while success stays true, so success
    // alone does not tell a caller that a note is there.
    const Json broken = Json::parse(R"({"success":true,"data":{"noteId":"5"}})");
    const ApiResponse<WordNote> brokenNote = CreateWordNoteModelFactory::fromJson(&broken);
    EXPECT_FALSE(brokenNote.data);
    EXPECT_EQ(brokenNote.success, true);
}

// Adds the shared service to the fixture that supplies server, clock and sign-in. The member is
// only a reference to the singleton, so the kept list does not belong to the test object.
class WordNoteServiceTest : public notestest::WordNotesFixture {
protected:
    WordNoteService &service = WordNoteService::instance();
};

TEST_F(WordNoteServiceTest, TheListIsKeptForJustUnderFiveMinutes)
{
    server->on("POST", WordNoteService::listPath, Response::json(notesEnvelope(Json::array({ note(1, "w1", "a") }))));
    const WordNoteService::ListAnswer first = runTask(service.getMyNotes());
    EXPECT_EQ(first.statusCode, 200);
    EXPECT_EQ(listRequests(), 1);
    // The list is asked for by POST, and even without parameters the body is an empty JSON object,
    // not an empty body.
    EXPECT_EQ(server->lastRequest().body, QByteArray("{}"));

    // The lifetime is a half-open range: an age of cacheLifetimeMs - 1 still counts as fresh, an
    // age of exactly cacheLifetimeMs does not.
    clock->clock.advance(WordNoteService::cacheLifetimeMs - 1);
    const WordNoteService::ListAnswer cached = runTask(service.getMyNotes());
    EXPECT_EQ(listRequests(), 1);
    EXPECT_EQ(cached.statusCode, 200);
    // An answer from the cache is put together locally: status 200, no headers, and its own status
    // text and message, which other tests use to recognise it.
    EXPECT_EQ(cached.statusMessage, QStringLiteral("OK (from cache)"));
    EXPECT_TRUE(cached.headers.isEmpty());
    ASSERT_TRUE(cached.data);
    EXPECT_EQ(cached.data->message, QStringLiteral("获取成功（缓存）"));
    EXPECT_EQ(cached.data->code, 2000);
    EXPECT_EQ(cached.data->data->size(), 1);

    // One more millisecond expires the list although it was read a moment ago, so reading from the
    // cache does not prolong its life.
    clock->clock.advance(1);
    runTask(service.getMyNotes());
    EXPECT_EQ(listRequests(), 2);
}

TEST_F(WordNoteServiceTest, TwoCallersAtOnceShareOneRequest)
{
    // The delay keeps the first request open while the second caller asks, which is the situation
    // under test.
    server->on("POST", WordNoteService::listPath,
        Response::json(notesEnvelope(Json::array({ note(1, "w1", "a"), note(2, "w2", "b") }))).withDelay(150));
    std::optional<WordNoteService::ListAnswer> first;
    std::optional<WordNoteService::ListAnswer> second;
    // Task and target are parameters because a coroutine keeps its parameters in its own frame;
    // captures would live in the lambda object instead. QCoro tasks start at once, so both calls
    // are under way before the wait begins.
    auto collect
        = [](QCoro::Task<WordNoteService::ListAnswer> t,
              std::optional<WordNoteService::ListAnswer> *out) -> QCoro::Task<> { *out = co_await std::move(t); };
    auto a = collect(service.getNotesByWordId(QStringLiteral("w1")), &first);
    auto b = collect(service.getMyNotes(), &second);
    ASSERT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return first && second; }));
    EXPECT_EQ(listRequests(), 1);
    // The first caller gets only the note of "w1", the second gets both notes. What is kept is
    // therefore the whole list, and filtering by word happens per caller. The cache message shows
    // that the second caller waited for the first one's result.
    EXPECT_EQ(first->data->data->size(), 1);
    EXPECT_EQ(second->data->message, QStringLiteral("获取成功（缓存）"));
    EXPECT_EQ(second->data->data->size(), 2);
    EXPECT_FALSE(service.isFetching());
}

TEST_F(WordNoteServiceTest, OnlyASuccessfulListIsKept)
{
    struct Case {
        const char *name;
        Response answer;
        bool kept;
        const char *message;
    };
    // Being kept takes both a successful HTTP status and a success flag that is true: the 500 row
    // says success in its envelope and is still refused. Success without data is kept as an empty
    // list. kept also serves as the expected success flag, and message is read only for refused
    // rows, so nullptr is harmless there.
    const Case cases[] = {
        { "success", Response::json(notesEnvelope(Json::array())), true, "ok" },
        { "refused by the envelope", Response::json(notesEnvelope(Json::array(), false, "服务器繁忙")), false,
            "服务器繁忙" },
        { "success without data", Response::json(R"({"success":true,"code":2000})"), true, nullptr },
        { "no success flag", Response::json(R"({"code":2000,"data":[]})"), false, "获取笔记失败" },
        { "http 500", Response::json(500, notesEnvelope(Json::array(), true, "坏了")), false, "坏了" },
        { "http 500 without body", Response::json(500, ""), false, "响应数据为空" },
        { "no answer at all", Response::closeWithoutAnswer(), false, "获取笔记失败" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The service outlives the loop pass, so a list kept by the previous row would otherwise
        // answer this one.
        service.invalidateCache();
        server->on("POST", WordNoteService::listPath, c.answer);
        const int before = listRequests();
        const WordNoteService::ListAnswer answer = runTask(service.getNotesByWordId(QStringLiteral("w1")));
        ASSERT_TRUE(answer.data);
        EXPECT_EQ(answer.data->success, c.kept);
        EXPECT_TRUE(answer.data->data && answer.data->data->isEmpty());
        if (!c.kept)
            EXPECT_EQ(answer.data->message, QString::fromUtf8(c.message));
        EXPECT_EQ(service.hasValidCache(), c.kept);
        runTask(service.getNotesByWordId(QStringLiteral("w1")));
        // Counts both calls together. A kept list answers the second call, giving 1 request;
        // otherwise each call sends its own, giving at least 2. The lower bound leaves room for
        // repeated POSTs.
        EXPECT_EQ(listRequests() - before >= 2, !c.kept);
    }
}

TEST_F(WordNoteServiceTest, NotesOfOneWordMatchItsIdExactly)
{
    // Note 2 differs from the wanted id only in case, and note 4 has no word id at all; neither
    // may match "abc".
    server->on("POST", WordNoteService::listPath,
        Response::json(notesEnvelope(Json::array({ note(1, "abc", "a"), note(2, "ABC", "b"), note(3, "abc", "c"),
            Json{ { "noteId", 4 }, { "content", "no word" } } }))));
    const WordNoteService::ListAnswer answer = runTask(service.getNotesByWordId(QStringLiteral("abc")));
    ASSERT_TRUE(answer.data && answer.data->data);
    QList<qint64> ids;
    for (const WordNote &n : *answer.data->data)
        ids.append(*n.noteId);
    EXPECT_EQ(ids, (QList<qint64>{ 1, 3 }));
    EXPECT_EQ(answer.data->success, true);
    EXPECT_EQ(answer.data->message, QStringLiteral("ok"));
}

TEST_F(WordNoteServiceTest, TheKeptListBelongsToTheUserItWasFetchedFor)
{
    server->on("POST", WordNoteService::listPath, Response::json(notesEnvelope(Json::array({ note(1, "w", "a") }))));
    signIn(QStringLiteral("tok-notes-abcdefghijklmnopq"), UserInfoBean{ .userId = QStringLiteral("u1") });
    runTask(service.getMyNotes());
    EXPECT_TRUE(service.hasValidCache());
    signIn(QStringLiteral("tok-notes-bbcdefghijklmnopq"), UserInfoBean{ .userId = QStringLiteral("u2") });
    // The list goes stale with the change of user itself: the clock has not moved and no request
    // has been made in between.
    EXPECT_FALSE(service.hasValidCache());
    runTask(service.getMyNotes());
    EXPECT_EQ(listRequests(), 2);
}

TEST_F(WordNoteServiceTest, ADecoderErrorReachesTheCallerAndFreesTheNextOne)
{
    // A success flag given as text makes the decoder throw. The exception has to pass through the
    // coroutine to the caller and also end the fetch, or later callers would wait for one that no
    // longer runs.
    server->on("POST", WordNoteService::listPath, Response::json(R"({"success":"yes","data":[]})"));
    EXPECT_THROW(runTask(service.getMyNotes()), std::exception);
    EXPECT_FALSE(service.isFetching());
    server->on("POST", WordNoteService::listPath, Response::json(notesEnvelope(Json::array())));
    runTask(service.getMyNotes());
    EXPECT_EQ(listRequests(), 2);
}

TEST_F(WordNoteServiceTest, ChangesDropTheKeptListAfterAnyAnswerInTwoHundreds)
{
    server->on("POST", WordNoteService::listPath, Response::json(notesEnvelope(Json::array())));
    struct Case {
        const char *name;
        int status;
        bool success;
        bool dropped;
    };
    // What decides is the HTTP status, not the envelope: a refusal sent with 200 still drops the
    // list, while a 500 that claims success keeps it.
    const Case cases[] = {
        { "accepted", 200, true, true },
        { "refused by the envelope", 200, false, true },
        { "http 500", 500, true, false },
    };
    enum class Op { create, update, remove };
    for (const Op op : { Op::create, Op::update, Op::remove }) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " op " << int(op));
            // Each of the nine combinations starts with a filled cache; without the ASSERT below,
            // an already empty one would pass for a dropped one.
            runTask(service.getMyNotes());
            ASSERT_TRUE(service.hasValidCache());
            const QByteArray body = notesEnvelope(Json{ { "noteId", 1 }, { "content", "x" } }, c.success);
            server->on("POST", WordNoteService::createPath, Response::json(c.status, body));
            server->on("POST", WordNoteService::updatePath, Response::json(c.status, body));
            server->on("DELETE", QStringLiteral("/api/word-notes/*"), Response::json(c.status, body));
            if (op == Op::create) {
                const WordNoteService::NoteAnswer a = runTask(service.createWordNote(
                    CreateWordNoteRequest{ .wordId = QStringLiteral("w"), .content = QStringLiteral("x") }));
                EXPECT_EQ(a.data->success, c.success);
                // The note in data is handed on even when the envelope says the creation was
                // refused.
                if (c.status == 200)
                    EXPECT_EQ(a.data->data->noteId, 1);
            } else if (op == Op::update) {
                runTask(service.updateWordNote(UpdateWordNoteRequest{ .noteId = 1, .content = QStringLiteral("x") }));
            } else {
                runTask(service.deleteWordNote(1));
            }
            EXPECT_EQ(service.hasValidCache(), !c.dropped);
            // After the 500 row the list is still kept, so it is cleared here to make the next
            // pass fetch again.
            service.invalidateCache();
        }
    }
}

TEST_F(WordNoteServiceTest, DeleteGoesOnceToThePathWithTheIdEvenWhenItFails)
{
    // With the network up a failed POST would be sent again after 2 s; a removal never is.
    HttpUtils::instance().setConnectivityProbe([]() -> QCoro::Task<bool> { co_return true; });
    // HttpUtils is shared by the whole process, so the probe is taken out again for the tests that
    // follow.
    atTearDown([] { HttpUtils::instance().setConnectivityProbe({}); });
    server->on("DELETE", QStringLiteral("/api/word-notes/42"), Response::json(500, R"({"success":false})"));
    const WordNoteService::HintAnswer answer = runTask(service.deleteWordNote(42));
    EXPECT_EQ(answer.statusCode, 500);
    ASSERT_EQ(server->requestCount(), 1);
    const testsupport::Request sent = server->lastRequest();
    EXPECT_EQ(sent.method, QByteArray("DELETE"));
    EXPECT_EQ(sent.target, QByteArray("/api/word-notes/42"));
    EXPECT_TRUE(sent.body.isEmpty());
    // Ten seconds is well past the two-second wait, and spinning the event loop gives a scheduled
    // resend the chance to show up in the count.
    clock->clock.advance(10000);
    testsupport::spinEvents(20);
    EXPECT_EQ(server->requestCount(), 1);
}

TEST_F(WordNoteServiceTest, CreateAndUpdateSendTheirBodies)
{
    server->on("POST", WordNoteService::createPath, Response::json(notesEnvelope(Json())));
    server->on("POST", WordNoteService::updatePath, Response::json(notesEnvelope(Json())));
    const WordNoteService::NoteAnswer created = runTask(service.createWordNote(
        CreateWordNoteRequest{ .wordId = QStringLiteral("w7"), .content = QStringLiteral("内容"), .isShared = 0 }));
    EXPECT_FALSE(created.data->data); // "data": null is no note
    // The dump is compared as raw text, so this checks key order and the missing title key as well
    // as the values.
    EXPECT_EQ(bodyOf(server->lastRequest()).dump(), R"({"wordId":"w7","content":"内容","isShared":0})");
    runTask(service.updateWordNote(UpdateWordNoteRequest{
        .noteId = 3, .title = QStringLiteral("t"), .content = QStringLiteral("c"), .isShared = 1 }));
    EXPECT_EQ(bodyOf(server->lastRequest()).dump(), R"({"noteId":3,"title":"t","content":"c","isShared":1})");
}

} // namespace
