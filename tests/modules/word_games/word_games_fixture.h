/*
 * Shared ground for the word games tests: sample words, the JSON the fake server sends, a colour
 * comparison and a fixture that starts the app's services on a manual clock. The same Word list
 * can go two ways, through wordsEnvelope() as a server answer or through gameWords() straight into
 * a view. The fixture serves the list of books by itself; a test that loads words adds its own
 * answer, usually with answerWords().
 */
#pragma once

#include "support/app_harness.h"
#include "support/clock_pump.h"
#include "support/fake_server.h"
#include "support/run_task.h"

#include "base/http_utils.h"
#include "base/json.h"
#include "framework/app_window.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "modules/word_games/word_games_binding.h"
#include "modules/word_games/word_games_controller.h"
#include "modules/word_games/word_games_page.h"
#include "utils/toast_utils.h"

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace wordgamestest {

using testsupport::Response;

// A test's short form of a word. With no distractors the key is missing from the JSON, which is
// different from sending an empty list.
struct Word {
    QString id;
    QString word;
    QString translation;
    std::optional<QStringList> distractors = std::nullopt;
};

inline QByteArray wordsEnvelope(const QList<Word> &words)
{
    Json list = Json::array();
    for (const Word &w : words) {
        Json item{ { "wordId", w.id.toStdString() }, { "word", w.word.toStdString() },
            { "translation", w.translation.toStdString() } };
        if (w.distractors) {
            Json d = Json::array();
            for (const QString &t : *w.distractors)
                d.push_back(t.toStdString());
            item["distractors"] = d;
        }
        list.push_back(item);
    }
    // The envelope reports success, and totalCount follows the list, so an empty list gives a
    // successful answer without words and not an error.
    Json e{ { "success", true }, { "code", 2000 }, { "message", "ok" },
        { "data", { { "totalCount", int(words.size()) }, { "words", list } } } };
    return QByteArray::fromStdString(e.dump());
}

// Tests refer to these two books by id and title, and the controller tests wait for exactly two,
// so adding or removing one means changing them too.
inline const QByteArray kBooks
    = R"({"code":2000,"success":true,"message":"ok","data":[{"wordbookId":"b1","title":"基础词汇"},{"wordbookId":"b2","title":"旅游俄语"}]})";

/// `n` plain Reroror words w0… with translations 义0….
inline QList<Word> someWords(int n)
{
    static const QStringList texts{ QStringLiteral("дом"), QStringLiteral("кот"), QStringLiteral("мама"),
        QStringLiteral("окно"), QStringLiteral("стол"), QStringLiteral("лампа"), QStringLiteral("молоко"),
        QStringLiteral("школа"), QStringLiteral("город"), QStringLiteral("река"), QStringLiteral("книга"),
        QStringLiteral("дорога"), QStringLiteral("собака"), QStringLiteral("машина"), QStringLiteral("работа"),
        QStringLiteral("вода"), QStringLiteral("небо"), QStringLiteral("море"), QStringLiteral("гора"),
        QStringLiteral("лето") };
    QList<Word> out;
    // Past the 20 texts the list starts again with а added: index 20 gives w20, дома and 义20.
    // Spellings repeat from index 40 on, while ids and translations stay unique.
    for (int i = 0; i < n; ++i)
        out << Word{ QStringLiteral("w%1").arg(i),
            texts[i % texts.size()] + (i >= texts.size() ? QStringLiteral("а") : QString()),
            QStringLiteral("义%1").arg(i) };
    return out;
}

inline QList<GameWord> gameWords(const QList<Word> &words)
{
    QList<GameWord> out;
    for (const Word &w : words) {
        // Fields that Word does not have keep their defaults, so these words carry no example
        // sentence.
        GameWord g;
        g.id = w.id;
        g.word = w.word;
        g.translation = w.translation;
        g.distractors = w.distractors;
        out << g;
    }
    return out;
}

/// Colours equal but for the rounding of a blend.
inline testing::AssertionResult sameColour(const QColor &shown, const QColor &expected)
{
    // Both colours are converted to RGB first, so the channels can be compared whatever form they
    // were given in. Alpha counts too, so a translucent colour does not equal its opaque form.
    const QColor a = shown.toRgb(), b = expected.toRgb();
    const int tolerance = 2;
    if (qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << a.name(QColor::HexArgb).toStdString() << " is not "
                                       << b.name(QColor::HexArgb).toStdString();
}

/// The shared setting: data root, manual clock, services, fake server, quiet toasts.
class WordGamesFixture : public testsupport::AppHarness {
protected:
    // The data root, clock, server and probe are set up before startServices(), so the services
    // start with them in place. The book list is registered last and is there for each test that
    // opens the hub.
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        useFakeServer();
        useOfflineProbe();
        startServices();
        quietUi();
        ToastUtils::forgetLastToast();
        server->on("POST", QStringLiteral("/api/wordbooks/userWordbooks"), Response::json(kBooks));
    }

    void answerWords(const QList<Word> &words)
    {
        // Calling this again replaces the earlier answer, which lets a test change what the next
        // load returns.
        server->on("POST", QStringLiteral("/api/learning/words"), Response::json(wordsEnvelope(words)));
    }

    /// The hub's route as the app's table has it.
    static fw::RoutePage hubRoute()
    {
        fw::RoutePage page;
        page.name = QStringLiteral("/word-games");
        // Each call creates a new page, and the caller takes charge of it.
        page.page = [](const fw::RouteContext &) -> QWidget * { return new WordGamesPage; };
        page.bindings = { &WordGamesBinding::dependencies };
        return page;
    }

    /// Lets waits on the app's clock and on the fake server run until `pred` holds.
    bool pump(const std::function<bool()> &pred, qint64 stepMs = 20)
    {
        return testsupport::pumpUntil(clock->clock, pred, 15000, stepMs);
    }

    /// The top overlay's button reading `text`, or null.
    QAbstractButton *dialogButton(const QString &text) const
    {
        // Tests may run without a window, so a missing one is treated like a missing overlay.
        QWidget *top = window ? window->modalLayer()->topContent() : nullptr;
        if (!top)
            return nullptr;
        // Hidden buttons are skipped, so a click cannot go to one the user would not see. If
        // several match, the first found is returned.
        for (QAbstractButton *b : top->findChildren<QAbstractButton *>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }
    /// The texts of the labels in the top overlay.
    QStringList dialogTexts() const
    {
        QStringList texts;
        QWidget *top = window ? window->modalLayer()->topContent() : nullptr;
        if (!top)
            return texts;
        // Unlike dialogButton(), this does not check visibility, so the texts of hidden labels are
        // included.
        for (QLabel *l : top->findChildren<QLabel *>())
            if (!l->text().isEmpty())
                texts << l->text();
        return texts;
    }
    int toastsSaying(const QString &message) const { return toastsWithoutWindowSaying(message); }
    // Clicks the centre of the widget, so the widget needs its final size first.
    static void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    /// Types `text` into `w` as a keyboard does, Cyrillic too (a key press and release per
    /// character; the key code of a letter is its capital's code point, as X11 gives it).
    static void typeText(QWidget *w, const QString &text)
    {
        for (const QChar c : text) {
            // For д the key code is that of Д, 0x414, while the event's text stays д. The case of
            // the typed text is therefore kept, and characters that are not letters use their own
            // code.
            const int key = c.isLetter() ? c.toUpper().unicode() : c.unicode();
            QTest::sendKeyEvent(QTest::KeyAction::Click, w, Qt::Key(key), QString(c), Qt::NoModifier);
        }
    }
};

} // namespace wordgamestest
