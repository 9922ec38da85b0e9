#pragma once

#include "support/app_harness.h"
#include "support/clock_pump.h"

#include "base/http_utils.h"
#include "base/json.h"
#include "modules/word_notes/services/word_note_service.h"

#include <QDateTime>

namespace notestest {

using testsupport::Response;

inline QByteArray notesEnvelope(const Json &data, bool success = true, const char *message = "ok")
{
    return QByteArray::fromStdString(Json{ { "success", success }, { "code", success ? 2000 : 500 },
        { "message", message },
        { "data", data } }.dump());
}

inline Json note(qint64 id, const char *wordId, const char *content, const char *title = nullptr, int shared = 0)
{
    Json n = Json{ { "noteId", id }, { "wordId", wordId }, { "content", content }, { "isShared", shared } };
    if (title)
        n["title"] = title;
    return n;
}

inline Json bodyOf(const testsupport::Request &r)
{
    return Json::parse(r.body.toStdString());
}

/// A fake application server, a manual clock, no retries, and the shared notes service emptied
/// before and after each test (it lives for the process).
class WordNotesFixture : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        // The list an earlier test's section was still fetching ends with that test's server;
        // a section that found it running would poll the flag on this test's manual clock.
        ASSERT_TRUE(testsupport::waitUntil([] { return !WordNoteService::instance().isFetching(); }));
        useFreshDataRoot();
        useManualClock();
        useFakeServer();
        useOfflineProbe();
        startServices();
        WordNoteService::instance().invalidateCache();
        atTearDown([] { WordNoteService::instance().invalidateCache(); });
    }

    int listRequests() const { return server->requestCount("POST", WordNoteService::listPath); }

    /// Runs `task` to its end while moving the manual clock, for code that waits on it.
    template <typename T> T pumpTask(QCoro::Task<T> task)
    {
        std::optional<T> out;
        auto wrapper = [](QCoro::Task<T> t, std::optional<T> *o) -> QCoro::Task<> { *o = co_await std::move(t); };
        auto running = wrapper(std::move(task), &out);
        EXPECT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return out.has_value(); }));
        return out ? std::move(*out) : T{};
    }
};

} // namespace notestest
