/*
 * Gives listening tests a real service and controller over a manual clock, a fake server, a fake
 * speech and a word list in memory. A test sets `speech` and `wordsFromServer` first, because
 * open() reads them once; it then calls start() for a run on the first book and letItSpeak() to
 * move the clock through the automatic playback. `meaningMode` and `summaryChoice` are read
 * through `this` at each call, so they can change in the middle of a run.
 */
#pragma once

#include "support/app_harness.h"

#include "framework/container.h"
#include "modules/listening_training/controllers/listening_training_controller.h"
#include "modules/listening_training/services/listening_training_service.h"
#include "modules/listening_training/services/listening_words_source.h"
#include "modules/listening_training/views/listening_summary_dialog.h"
#include "support/doubles/fake_speech.h"
#include "widgets/effects/effect_random.h"

namespace listeningtest {

using testsupport::Response;

inline const QByteArray kBooks = R"({"code":2000,"success":true,"data":[{"wordbookId":"b1","title":"基础词汇"}]})";

class ListeningFixture : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        useFakeServer();
        useOfflineProbe();
        startServices();
        quietUi();
        captureToastsWithoutWindow();
        server->on("POST", QStringLiteral("/api/wordbooks/userWordbooks"), Response::json(kBooks));
        // The controller was given a plain pointer to the service, so it has to go first.
        atTearDown([] {
            fw::Container &c = fw::Container::instance();
            c.remove<ListeningTrainingController>({}, true);
            c.remove<ListeningTrainingService>({}, true);
        });
    }

    /// The route's two registrations, over `words` and the fakes; the wordbooks loaded (`books`
    /// of them).
    ListeningTrainingController &open(QList<ListeningSourceWord> words, int books = 1)
    {
        ListeningTrainingDependencies sd;
        sd.random = std::make_shared<EffectRandom>(3);
        sd.dailyGoal = [] { return 20; };
        sd.fetchWords = [words](QString, bool review, QString, int, int) -> QCoro::Task<ListeningWordsPage> {
            // Review has no words here, so a start from the review source finds nothing to ask.
            if (review)
                co_return ListeningWordsPage{};
            co_return ListeningWordsPage{ words, int(words.size()) };
        };
        // Takes the place of the lambda above, so `words` is ignored when the flag is set.
        if (wordsFromServer)
            sd.fetchWords = &fetchListeningWords;
        fw::Container &c = fw::Container::instance();
        ListeningTrainingService &service
            = c.put<ListeningTrainingService>(std::make_unique<ListeningTrainingService>(sd));
        ListeningTrainingController::Dependencies d;
        d.speech = speech;
        d.isMeaningMode = [this] { return meaningMode; };
        d.showSummary = [this](QStringList lines) -> QCoro::Task<std::optional<QString>> {
            summaries << lines;
            co_return summaryChoice;
        };
        d.leavePage = [this] { ++leaves; };
        ListeningTrainingController &controller
            = c.put<ListeningTrainingController>(std::make_unique<ListeningTrainingController>(&service, d));
        // With `books` at 0 the size would match a list that has not loaded yet, so loading must
        // have ended as well.
        EXPECT_TRUE(
            testsupport::waitUntil([&] { return controller.wordbooks.size() == books && !controller.isLoading(); }));
        return controller;
    }

    /// Starts a run on the one wordbook; waits until it is under way.
    void start(ListeningTrainingController &c)
    {
        c.selectWordbook(c.wordbooks()[0]);
        EXPECT_TRUE(runTask(c.startTraining()));
    }

    /// Lets the automatic playback fire and speak.
    void letItSpeak()
    {
        // The playback waits twice, and its second wait begins only when the first has fired. The
        // clock therefore moves in two steps, with a turn of the loop after each.
        clock->clock.advance(ListeningTrainingController::autoPlayDelayMs);
        testsupport::spinEvents(0);
        clock->clock.advance(ListeningTrainingController::speakPauseMs + 5);
        testsupport::spinEvents(0);
    }

    // {"дом", "книга"} gives the ids w0 and w1 with the translations 义0 and 义1; the last two
    // fields stay empty.
    static QList<ListeningSourceWord> words(const QStringList &texts)
    {
        QList<ListeningSourceWord> out;
        for (int i = 0; i < texts.size(); ++i)
            out << ListeningSourceWord{ QStringLiteral("w%1").arg(i), texts[i], QStringLiteral("义%1").arg(i), {}, {} };
        return out;
    }

    std::shared_ptr<FakeSpeech> speech = std::make_shared<FakeSpeech>();
    /// Today's words come from the fake server's "/api/learning/words" instead of `open`'s list.
    bool wordsFromServer = false;
    bool meaningMode = false;
    // Empty means the summary was closed without a choice.
    std::optional<QString> summaryChoice;
    QList<QStringList> summaries;
    int leaves = 0;
};

} // namespace listeningtest
