#pragma once

#include "support/controller_harness.h"

#include "base/json.h"
#include "framework/container.h"
#include "global/global.h"
#include "support/doubles/fake_speech.h"
#include "utils/sp_service.h"

#include <QCoroTask>

#include <optional>

/// What a learning run of any mode needs against the fake server: a signed-in learner "u-1", the
/// records, slash and check-in routes answering, the completion flag, a fake speech road and the
/// manual clock. Each mode's fixture opens its own controller on top.
class LearningSessionTest : public ControllerHarness {
public:
    /// A word as the server sends it; the example fields are left out of the body when empty.
    struct Entry {
        QString id;
        QString word;
        QString translation;
        QString example = {};
        QString exampleTranslation = {};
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
        acceptRecords();
        server->on("POST", kSlash, testsupport::Response::json(R"({"code":2000,"success":true,"data":null})"));
        server->on("POST", QStringLiteral("/api/check-in/learning-data/update"),
            testsupport::Response::json(R"({"code":2000})"));
        auto flag = std::make_unique<fw::Observable<bool>>(false);
        completed = flag.get();
        fw::Container::instance().put<fw::Observable<bool>>(std::move(flag), Global::learningCompletedTag, true);
    }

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
            if (!e.example.isEmpty())
                w["examples"] = e.example.toStdString();
            if (!e.exampleTranslation.isEmpty())
                w["exampleTranslation"] = e.exampleTranslation.toStdString();
            words.push_back(w);
        }
        const Json body = { { "code", 2000 }, { "success", true }, { "data", { { "words", words } } } };
        return QByteArray::fromStdString(body.dump());
    }
    void serveWords(const QList<Entry> &entries)
    {
        server->on("POST", kWords, testsupport::Response::json(wordsBody(entries)));
    }
    /// `n` words "w1".."wN" with distinct texts and translations.
    static QList<Entry> someWords(int n)
    {
        static const QStringList words = { "дом", "кот", "лес", "мир", "сок", "нос", "чай", "сон", "суп", "лук" };
        static const QStringList chinese = { "房子", "猫", "森林", "世界", "果汁", "鼻子", "茶", "梦", "汤", "洋葱" };
        QList<Entry> out;
        for (int i = 0; i < n; ++i)
            out.append(
                { QStringLiteral("w%1").arg(i + 1), words.at(i % 10) + (i >= 10 ? QString::number(i) : QString()),
                    chinese.at(i % 10) + (i >= 10 ? QString::number(i) : QString()) });
        return out;
    }

    /// The learner's own switch `name` (stored under the user's id).
    void setSwitch(const QString &name, bool on)
    {
        fw::Container::instance().find<SpService>().setBool(QStringLiteral("u-1") + name, on);
        settle();
    }

    void settle()
    {
        testsupport::spinEvents(0);
        testsupport::spinEvents(0);
    }
    /// Moves the clock on in steps of `grainMs`, letting the event loop run between them.
    void step(qint64 ms, qint64 grainMs = 10)
    {
        for (qint64 done = 0; done < ms; done += grainMs) {
            clock->clock.advance(qMin<qint64>(grainMs, ms - done));
            testsupport::spinEvents(0);
        }
        settle();
    }
    void waitForRecords(int count)
    {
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

    /// The slash confirmation as the fixture answers it, noting the word it was asked about.
    static QCoro::Task<std::optional<bool>> answerSlash(LearningSessionTest *test, QString word)
    {
        test->slashAsked.append(word);
        co_return test->slashAnswer;
    }

    std::shared_ptr<FakeSpeech> speech = std::make_shared<FakeSpeech>();
    bool autoPlay = true;
    /// What the slash confirmation answers, and the words it was asked about.
    std::optional<bool> slashAnswer = true;
    QStringList slashAsked;
    int leftRoute = 0;
    fw::Observable<bool> *completed = nullptr;
};
