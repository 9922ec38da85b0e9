/*
 * Plays a run of three awkward words to its end, once in a narrow light window and once in a wide
 * dark one. Each pass serves the words, opens the page and loops: it reads the stage and word from
 * the controller, checks what that pair must show, then lets answerByClicks() move the run on.
 * Sentence questions are gathered along the way and compared after the loop. The pass ends by
 * leaving the route and dropping the window, so the next can open its own.
 */
#include "progressive_page_fixture.h"

#include "modules/learning_run/completion/learning_completion_widget.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Thirty different letters twice over, so each tile letter has a twin and picking by letter alone
// would be ambiguous.
const QString kLongWord = QStringLiteral("абвгдежзийклмнопрстуфхцчшщыэюяабвгдежзийклмнопрстуфхцчшщыэюя");

class ProgressiveBadInputTest : public ProgressivePageTest { };

TEST_F(ProgressiveBadInputTest, ALongWordAOneWordSentenceAndAWordWithoutTranslationExampleOrCyrillicRunToTheEnd)
{
    // The slot and tile counts below are written as 60 and rest on this length.
    ASSERT_EQ(kLongWord.size(), 60);
    const QList<Entry> words = {
        { "b1", kLongWord, QStringLiteral("很长很长的一个词"),
            QStringLiteral("Это ") + kLongWord + QStringLiteral(" слово") },
        { "b2", QStringLiteral("привет"), QStringLiteral("你好"), QStringLiteral("Привет") },
        { "b3", QStringLiteral("hello"), QString(), QString() },
    };
    struct Look {
        QSize size;
        bool dark;
        const char *name;
    };
    for (const Look &look : { Look{ { 420, 800 }, false, "narrow_light" }, Look{ { 1280, 720 }, true, "wide_dark" } }) {
        SCOPED_TRACE(look.name);
        serveWords(words);
        setDark(look.dark);
        openPage(look.size);
        QSet<QString> sentenceWords;
        QSet<QString> shot;
        // The bound keeps a run that never completes from looping for good; the assertion after
        // the loop then reports it.
        for (int i = 0; i < 300 && !controller->isCompleted.value(); ++i) {
            const LearningStage stage = controller->currentStage.value();
            const ProgressiveWordPtr word = controller->currentWord();
            if (stage == LearningStage::sentenceFill && controller->sentenceQuestion.value())
                sentenceWords.insert(controller->sentenceQuestion.value()->word->wordId());
            if (word && stage == LearningStage::wordDetail && word->wordId() == QStringLiteral("b3")) {
                // No Cyrillic letter: no IPA card; no example: no example card; the empty translation an empty line.
                EXPECT_FALSE(shown(QStringLiteral("ipaText")));
                EXPECT_FALSE(shown(QStringLiteral("exampleSentence")));
                auto *translation = shown<QLabel>(QStringLiteral("translationBody"));
                ASSERT_TRUE(translation);
                EXPECT_TRUE(translation->text().isEmpty());
            }
            const QString name = QStringLiteral("%1_%2").arg(int(stage)).arg(word ? word->wordId() : QString());
            // One round of layout checks for each stage and word pair, however often the run comes
            // back to it.
            if (word && word->wordId() != QStringLiteral("b2") && !shot.contains(name)) {
                shot.insert(name);
                settle();
                // Nothing runs off the side: no horizontal scrolling anywhere on the page.
                for (QScrollArea *area : page()->findChildren<QScrollArea *>()) {
                    if (area->isVisible())
                        EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << name.toStdString();
                }
                EXPECT_LE(page()->width(), look.size.width()) << name.toStdString();
                screenshot(QStringLiteral("progressive_bad"),
                    QStringLiteral("stage%1_%2").arg(name, QString::fromLatin1(look.name)), nullptr, 0);
            }
            if (stage == LearningStage::spelling && word && word->text() == kLongWord) {
                auto *screen = shown<SpellingStage>(QStringLiteral("SpellingStage"));
                ASSERT_TRUE(screen);
                EXPECT_EQ(screen->letterOptions().size(), 60);
                // Every one of the 60 slots lies inside the slot row, none cut off below it.
                QWidget *slotRow = shown(QStringLiteral("letterSlots"));
                ASSERT_TRUE(slotRow);
                // Direct children have their geometry in slotRow's own coordinates, so it can be
                // held against slotRow->rect() as it is.
                const QList<QLabel *> slots = slotRow->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
                EXPECT_EQ(slots.size(), 60);
                for (const QLabel *slot : slots)
                    EXPECT_TRUE(slotRow->rect().contains(slot->geometry())) << slot->geometry().y();
            }
            // Comes last because it may replace the screen: word, stage and the widgets found
            // above describe the state before the answer.
            answerByClicks();
            if (HasFailure())
                return;
        }
        ASSERT_TRUE(controller->isCompleted.value());
        // The one-word sentence and the word without an example get no sentence question.
        EXPECT_EQ(sentenceWords, QSet<QString>{ QStringLiteral("b1") });
        settle();
        auto *done = page()->findChild<LearningCompletionWidget *>();
        ASSERT_TRUE(done);
        EXPECT_EQ(done->data().totalWords, 3);
        // The route is left and events settle before the window goes, so the page is not torn down
        // together with its window.
        nav().offAllNamed(QStringLiteral("/blank"));
        settle();
        window.reset();
        settle();
    }
}

} // namespace
