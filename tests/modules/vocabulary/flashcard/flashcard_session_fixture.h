/*
 * Prepares a complete flashcard session for tests to build on. SetUp signs the learner in,
 * registers the fake server's answers and puts the shared objects in the container; open() then
 * adds the route's services and controller, and close() takes those out again. Words have to be
 * served before open() for the load to find them. Tests then swipe or run tasks while the manual
 * clock moves in small steps, and read back the bodies of the requests the server received.
 */
#pragma once

#include "support/controller_harness.h"

#include "base/json.h"
#include "framework/async.h"
#include "framework/container.h"
#include "global/global.h"
#include "global/services/learning_record_sync_service.h"
#include "modules/vocabulary/learning/flashcard_learning/flashcard_controller.h"
#include "modules/vocabulary/learning/flashcard_learning/services/flashcard_audio_service.h"
#include "modules/vocabulary/learning/flashcard_learning/services/flashcard_brainwash_service.h"
#include "modules/vocabulary/learning/flashcard_learning/services/flashcard_learning_stats_service.h"
#include "support/clock_pump.h"
#include "support/doubles/fake_speech.h"
#include "utils/sp_service.h"

/// A flashcard run against the fake server: a signed-in learner, the route's three services on a
/// fake speech road, and the manual clock.
class FlashcardSessionTest : public ControllerHarness {
public:
    struct Entry {
        QString id;
        QString word;
        QString translation;
        QString example;
        QString exampleTranslation;
    };

protected:
    static inline const QString kWords = QStringLiteral("/api/learning/words");
    static inline const QString kRecords = QStringLiteral("/api/learning/updateRecords");
    static inline const QString kSlash = QStringLiteral("/api/learning/slashWords");
    static inline const QString kBook = QStringLiteral("book-1");

    void SetUp() override
    {
        // The server and the clock belong to the base class, so its SetUp has to run before they
        // are used.
        ControllerHarness::SetUp();
        signIn({ .userId = QStringLiteral("u-1") });
        acceptRecords();
        server->on("POST", kSlash, testsupport::Response::json(R"({"code":2000,"success":true,"data":null})"));
        server->on("POST", QStringLiteral("/api/check-in/learning-data/update"),
            testsupport::Response::json(R"({"code":2000})"));
        fw::Container &container = fw::Container::instance();
        container.put<LearningRecordSyncService>(std::make_unique<LearningRecordSyncService>(), {}, true);
        auto flag = std::make_unique<fw::Observable<bool>>(false);
        // The address is taken before the move, because the container owns the object afterwards.
        completed = flag.get();
        container.put<fw::Observable<bool>>(std::move(flag), Global::learningCompletedTag, true);
    }

    // SetUp registers this without a delay. A test can call it again with one to act while a
    // request is still unanswered.
    void acceptRecords(int delayMs = 0)
    {
        server->on("POST", kRecords,
            testsupport::Response::json(R"({"code":2000,"success":true,"data":true})").withDelay(delayMs));
    }
    void refuseRecords()
    {
        server->on("POST", kRecords, testsupport::Response::json(500, R"({"code":500,"data":false})"));
    }

    static QByteArray wordsBody(const QList<Entry> &entries)
    {
        Json words = Json::array();
        for (const Entry &e : entries) {
            Json w = { { "wordId", e.id.toStdString() }, { "word", e.word.toStdString() },
                { "translation", e.translation.toStdString() } };
            // An empty field is left out of the object rather than sent as an empty string, so the
            // controller meets a missing key.
            if (!e.example.isEmpty())
                w["examples"] = e.example.toStdString();
            if (!e.exampleTranslation.isEmpty())
                w["exampleTranslation"] = e.exampleTranslation.toStdString();
            words.push_back(w);
        }
        // The doubled braces around "words" matter: they make an object with that key, where a
        // single pair would make a two-element array.
        const Json body = { { "code", 2000 }, { "success", true }, { "data", { { "words", words } } } };
        return QByteArray::fromStdString(body.dump());
    }
    void serveWords(const QList<Entry> &entries)
    {
        server->on("POST", kWords, testsupport::Response::json(wordsBody(entries)));
    }
    static QList<Entry> someWords(int n)
    {
        // Ten base words are reused in turn, and from the eleventh on the index is appended to
        // keep them distinct: i = 10 gives id "w11", word "дом10" and translation "房子10".
        static const QStringList words = { "дом", "кот", "лес", "мир", "сок", "нос", "чай", "сон", "суп", "лук" };
        static const QStringList chinese = { "房子", "猫", "森林", "世界", "果汁", "鼻子", "茶", "梦", "汤", "洋葱" };
        QList<Entry> out;
        for (int i = 0; i < n; ++i)
            out.append(
                { QStringLiteral("w%1").arg(i + 1), words.at(i % 10) + (i >= 10 ? QString::number(i) : QString()),
                    chinese.at(i % 10) + (i >= 10 ? QString::number(i) : QString()), QString(), QString() });
        return out;
    }

    void setSwitch(const QString &name, bool on)
    {
        // The key is the user id followed by the name, so the prefix has to match the id signed in
        // by SetUp.
        fw::Container::instance().find<SpService>().setBool(QStringLiteral("u-1") + name, on);
        settle();
    }

    /// The route's services and controller, as the binding puts them, on the fake speech road.
    FlashcardController &open(bool review = false, bool sentence = false, bool waitForLoad = true)
    {
        fw::Container &container = fw::Container::instance();
        // Both speech services share this one fake, so it sees the requests of either.
        auto speechRoad = speech;
        brainwash = &container.put<FlashcardBrainwashService>(std::make_unique<FlashcardBrainwashService>(speechRoad));
        // autoPlay is read at each call, so a test can change it after open().
        audio = &container.put<FlashcardAudioService>(
            std::make_unique<FlashcardAudioService>(speechRoad, [this] { return autoPlay; }));
        stats = &container.put<FlashcardLearningStatsService>(std::make_unique<FlashcardLearningStatsService>());
        FlashcardController::Dependencies deps;
        deps.confirmSlash = [this](QString word) { return answerSlash(this, word); };
        deps.leaveRoute = [this] { ++leftRoute; };
        auto &c
            = container.put<FlashcardController>(std::make_unique<FlashcardController>(kBook, sentence, review, deps));
        controller = &c;
        // Passing false lets a test look at the loading state; it then has to wait for the end of
        // the load itself.
        if (waitForLoad) {
            EXPECT_TRUE(testsupport::waitUntil([&c] { return !c.isLoading.value(); }));
            settle();
        }
        return c;
    }
    void close()
    {
        fw::Container &container = fw::Container::instance();
        // Removal runs in the reverse order of open(), so the controller goes before the services.
        // The pointers to the services are not reset and must not be used until the next open().
        container.remove<FlashcardController>();
        container.remove<FlashcardLearningStatsService>();
        container.remove<FlashcardAudioService>();
        container.remove<FlashcardBrainwashService>();
        controller = nullptr;
        settle();
    }

    void settle()
    {
        // The second pass handles events that were posted during the first.
        testsupport::spinEvents(0);
        testsupport::spinEvents(0);
    }
    /// Moves the clock on in small steps, letting the event loop run between them.
    void step(qint64 ms)
    {
        // Small steps let a timer started by one handler begin at about the right moment instead
        // of after the whole jump. 25 ms is split into 10, 10 and 5.
        for (qint64 done = 0; done < ms; done += 10) {
            clock->clock.advance(qMin<qint64>(10, ms - done));
            testsupport::spinEvents(0);
        }
        settle();
    }
    /// A swipe and the time its move takes.
    void swipe(bool right, qint64 after = 400)
    {
        // Needs an open controller. A shorter time than the default lets a test act before the
        // move is over.
        right ? controller->handleSwipeRight() : controller->handleSwipeLeft();
        step(after);
    }
    // Takes the task by value so that it lives in this coroutine's frame until it has finished;
    // only then is the flag raised.
    static QCoro::Task<> markDone(QCoro::Task<> task, bool *done)
    {
        co_await std::move(task);
        *done = true;
    }
    /// Runs `task` to its end, moving the manual clock on meanwhile.
    void drive(QCoro::Task<> task)
    {
        bool done = false;
        fw::fireAndForget(markDone(std::move(task), &done), QStringLiteral("test"));
        EXPECT_TRUE(testsupport::pumpUntil(clock->clock, [&] { return done; }));
    }
    void waitForRecords(int count)
    {
        // The count is the total for this path, not the number since the last call, and more
        // requests than asked for also pass.
        EXPECT_TRUE(testsupport::waitUntil([&] { return server->requestCount("POST", kRecords) >= count; }));
        settle();
    }

    QList<Json> bodiesOf(const QString &path) const
    {
        QList<Json> out;
        for (const testsupport::Request &r : server->requests("POST", path))
            out.append(Json::parse(r.body.toStdString()));
        return out;
    }
    static QStringList textsOf(const Json &list)
    {
        QStringList out;
        // get() throws on a value of another type, so a number in the list fails the test instead
        // of turning into text.
        for (const Json &v : list)
            out.append(QString::fromStdString(v.get<std::string>()));
        return out;
    }
    static QList<bool> flagsOf(const Json &list)
    {
        QList<bool> out;
        for (const Json &v : list)
            out.append(v.get<bool>());
        return out;
    }
    QStringList deckIds() const
    {
        QStringList out;
        // Keeps the current order of the deck, so tests can check the order as well as the
        // contents.
        for (const FlashcardData &card : controller->flashcards.value())
            out.append(card.id);
        return out;
    }

    // Records the question and answers at once with slashAnswer as it stands then. The word is
    // taken by value so that it stays valid in the coroutine's frame.
    static QCoro::Task<std::optional<bool>> answerSlash(FlashcardSessionTest *test, QString word)
    {
        test->slashAsked.append(word);
        co_return test->slashAnswer;
    }

    std::shared_ptr<FakeSpeech> speech = std::make_shared<FakeSpeech>();
    bool autoPlay = true;
    // An empty optional is a third outcome, neither yes nor no.
    std::optional<bool> slashAnswer = true;
    QStringList slashAsked;
    int leftRoute = 0;
    // This pointer and the three below are set by open(); the container owns the objects.
    FlashcardController *controller = nullptr;
    FlashcardBrainwashService *brainwash = nullptr;
    FlashcardAudioService *audio = nullptr;
    FlashcardLearningStatsService *stats = nullptr;
    fw::Observable<bool> *completed = nullptr;
};
