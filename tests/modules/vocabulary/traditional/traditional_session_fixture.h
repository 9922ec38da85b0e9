#pragma once

#include "support/controller_harness.h"

#include "base/json.h"
#include "framework/container.h"
#include "global/global.h"
#include "modules/vocabulary/learning/traditional_learning/services/traditional_learning_data_service.h"
#include "modules/vocabulary/learning/traditional_learning/traditional_learning_controller.h"
#include "support/doubles/fake_speech.h"
#include "utils/sp_service.h"
#include "widgets/effects/effect_random.h"

/// A traditional run against the fake server: a signed-in learner, a fixed seed, a fake speech
/// road and the manual clock.
class TraditionalSessionTest : public ControllerHarness {
public:
    struct Entry {
        QString id;
        QString word;
        QString translation;
        QString example;
    };

protected:
    static inline const QString kWords = QStringLiteral("/api/learning/words");
    static inline const QString kRecords = QStringLiteral("/api/learning/updateRecords");
    static inline const QString kSlash = QStringLiteral("/api/learning/slashWords");
    static inline const QString kBook = QStringLiteral("book-1");

    void SetUp() override
    {
        ControllerHarness::SetUp();
        signIn({ .userId = QStringLiteral("u-1") });
        // Uploads succeed by default; a test that wants failures calls refuseRecords after SetUp.
        acceptRecords();
        server->on("POST", kSlash, testsupport::Response::json(R"({"code":2000,"success":true,"data":null})"));
        server->on("POST", QStringLiteral("/api/check-in/learning-data/update"),
            testsupport::Response::json(R"({"code":2000})"));
        auto flag = std::make_unique<fw::Observable<bool>>(false);
        // Kept for reading only: after the move below the container owns the observable.
        completed = flag.get();
        fw::Container::instance().put<fw::Observable<bool>>(std::move(flag), Global::learningCompletedTag, true);
    }

    void acceptRecords()
    {
        server->on("POST", kRecords, testsupport::Response::json(R"({"code":2000,"success":true,"data":true})"));
    }
    void refuseRecords()
    {
        // Fails at both levels, with HTTP status 500 and a code of 500 in the body.
        server->on("POST", kRecords, testsupport::Response::json(500, R"({"code":500,"data":false})"));
    }

    // Separate from serveWords so that a test can put the same body into a reply it sets up
    // itself.
    static QByteArray wordsBody(const QList<Entry> &entries)
    {
        Json words = Json::array();
        for (const Entry &e : entries) {
            Json w = { { "wordId", e.id.toStdString() }, { "word", e.word.toStdString() },
                { "translation", e.translation.toStdString() } };
            if (!e.example.isEmpty())
                w["examples"] = e.example.toStdString();
            words.push_back(w);
        }
        const Json body = { { "code", 2000 }, { "success", true }, { "data", { { "words", words } } } };
        return QByteArray::fromStdString(body.dump());
    }
    void serveWords(const QList<Entry> &entries)
    {
        server->on("POST", kWords, testsupport::Response::json(wordsBody(entries)));
    }
    // Gives n distinct words by cycling through ten. From the eleventh on, the index is added to
    // both texts: i = 10 gives id "w11", "дом10" and "房子10", so no two entries share a word or a
    // translation. Examples are left empty.
    static QList<Entry> someWords(int n)
    {
        static const QStringList words = { "дом", "кот", "лес", "мир", "сок", "нос", "чай", "сон", "суп", "лук" };
        static const QStringList chinese = { "房子", "猫", "森林", "世界", "果汁", "鼻子", "茶", "梦", "汤", "洋葱" };
        QList<Entry> out;
        for (int i = 0; i < n; ++i)
            out.append(
                { QStringLiteral("w%1").arg(i + 1), words.at(i % 10) + (i >= 10 ? QString::number(i) : QString()),
                    chinese.at(i % 10) + (i >= 10 ? QString::number(i) : QString()), QString() });
        return out;
    }

    void setSwitch(const QString &name, bool on)
    {
        // The key is the user id followed by the name, so the prefix must stay equal to the id
        // that SetUp signs in with.
        fw::Container::instance().find<SpService>().setBool(QStringLiteral("u-1") + name, on);
        settle();
    }

    TraditionalLearningController &open(bool review = false, bool waitForLoad = true)
    {
        TraditionalLearningController::Dependencies deps;
        deps.speech = speech;
        // The field is read at each call, so a test can switch autoPlay in the middle of a run.
        deps.autoPlay = [this] { return autoPlay; };
        deps.random = std::make_shared<EffectRandom>(1234);
        deps.confirmSlash = [this](QString word) { return answerSlash(this, word); };
        // Leaving is only counted; no navigation takes place.
        deps.leaveRoute = [this] { ++leftRoute; };
        auto &c = fw::Container::instance().put<TraditionalLearningController>(
            std::make_unique<TraditionalLearningController>(std::optional<QString>(kBook), review, 20, deps));
        controller = &c;
        // With waitForLoad false the controller is returned while it may still be loading, for
        // tests of that state. The caller must then wait and settle before answering.
        if (waitForLoad) {
            EXPECT_TRUE(testsupport::waitUntil([&c] { return !c.isLoading.value(); }));
            settle();
        }
        return c;
    }
    void close()
    {
        fw::Container::instance().remove<TraditionalLearningController>();
        controller = nullptr;
        settle();
    }

    void settle()
    {
        testsupport::spinEvents(0);
        testsupport::spinEvents(0);
    }
    /// Moves the clock on in small steps, letting the event loop run between them.
    void step(qint64 ms)
    {
        // Slices are 10 ms and the last is cut to fit, so step(25) advances 10, 10 and 5.
        for (qint64 done = 0; done < ms; done += 10) {
            clock->clock.advance(qMin<qint64>(10, ms - done));
            testsupport::spinEvents(0);
        }
        settle();
    }

    /// Picks the right option (or a wrong one) and confirms it.
    void answer(bool right)
    {
        TraditionalLearningController &c = *controller;
        const std::optional<LearningQuestion> q = c.currentQuestion();
        // Calling this with no current question fails the test, but the assertion returns only
        // from this method and the caller runs on.
        ASSERT_TRUE(q);
        const int correct = q->correctIndex();
        // The wrong pick is the next option, wrapping round: of 3 options with index 2 correct it
        // takes (2 + 1) % 3 = 0.
        c.selectAnswer(right ? correct : (correct + 1) % int(q->options.size()));
        c.checkAnswer();
        settle();
    }
    /// "Next" on the result page, and the time the step takes.
    void next()
    {
        controller->handleNextFromResult();
        step(600);
    }
    void waitForRecords(int count)
    {
        // At least this many uploads in total must have arrived, so a test waiting for a second
        // one passes 2, not 1. A surplus does not fail here; check bodiesOf for an exact number.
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
    // Lists the texts in the order the fake recorded them, so tests can compare both what was
    // spoken and its sequence.
    QStringList spokenTexts() const
    {
        QStringList out;
        for (const FakeSpeech::Spoken &s : speech->spoken)
            out.append(s.text);
        return out;
    }

    static QCoro::Task<std::optional<bool>> answerSlash(TraditionalSessionTest *test, QString word)
    {
        // The word is noted before the answer is given, so slashAsked also holds the words whose
        // slash was declined.
        test->slashAsked.append(word);
        co_return test->slashAnswer;
    }

    std::shared_ptr<FakeSpeech> speech = std::make_shared<FakeSpeech>();
    bool autoPlay = true;
    std::optional<bool> slashAnswer = true;
    QStringList slashAsked;
    int leftRoute = 0;
    TraditionalLearningController *controller = nullptr;
    fw::Observable<bool> *completed = nullptr;
};
