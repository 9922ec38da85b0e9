/*
 * Photographs knowledge and test pages filled from the built-in course data and measures, pixel by
 * pixel, whether stress accents and the dots of ё stand on their own letters. A table names a
 * level, a knowledge point and a question for each case; the test opens the real page at two
 * window sizes in both themes, steps the controller to the named point, then answers its way to
 * the named question. The pixel check draws a label with and without one mark and examines where
 * the two images differ. The catalogue is a global instance that must be set before a level is
 * looked up and is cleared at tear-down, while learning progress is dropped between page openings.
 */
#include "app_pages.h"
#include "config/routes.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "modules/quest_learning/quest_learning_controller.h"
#include "modules/quest_learning/quest_learning_page.h"
#include "modules/quest_learning/services/providers/built_in_quest_providers.h"
#include "modules/quest_learning/services/quest_data_manager.h"
#include "modules/quest_learning/services/quest_progress_service.h"
#include "modules/quest_learning/views/knowledge_view.h"
#include "modules/quest_learning/views/test_view.h"
#include "support/app_harness.h"
#include "support/run_task.h"
#include "widgets/effects/effect_random.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QLabel>

namespace {

/// Where a diacritic of a label's text stands: the `occurrence`-th `mark` of the text; `bare` is
/// what the text reads without it (the accent left out, ё as е).
struct Mark {
    QChar mark;
    // Counted from 0, so { acute, 1 } means the second accent of the text.
    int occurrence;
};

const QChar acute(0x0301);

/// The index of the `n`-th `c` in `text`, or -1.
qsizetype nthIndex(const QString &text, QChar c, int n)
{
    // Starting at -1 makes the first search begin at index 0, and each later one begins just past
    // the previous hit. For "рука́ - ру́ки" and the acute, n = 0 gives 4 and n = 1 gives 10.
    qsizetype at = -1;
    for (int i = 0; i <= n; ++i) {
        at = text.indexOf(c, at + 1);
        if (at < 0)
            return -1;
    }
    return at;
}

// The acute is a combining character of its own, so it is removed and the text gets one unit
// shorter; ё and Ё are single characters and are replaced by е and Е, which keeps the length
// ("ёлка" becomes "елка"). When the mark isn't found the text comes back unchanged, and the caller
// then sees two equal drawings.
QString withoutMark(const QString &text, const Mark &m)
{
    QString out = text;
    const qsizetype at = nthIndex(text, m.mark, m.occurrence);
    if (at < 0)
        return out;
    if (m.mark == acute)
        out.remove(at, 1);
    else
        out[at] = m.mark == QChar(0x0451) ? QChar(0x0435) : QChar(0x0415);
    return out;
}

// Returns the smallest rectangle around the pixels that `isInk` accepts, built by uniting 1x1
// rectangles. With no such pixel the rectangle stays empty, which callers can test with isEmpty().
QRect inkBox(const QImage &image, const std::function<bool(int, int)> &isInk)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isInk(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

/// Draws `label` with and without one diacritic of `plain` (the text it shows, without markup)
/// and checks that the pixels that differ form a mark over its own letter: narrower than the
/// letter, above the letter's top, and where the letter stands on the line (a mark drawn from a
/// fallback face, or as a spacing glyph, shifts the rest of the line instead).
testing::AssertionResult markSitsOnItsLetter(QLabel *label, const QString &plain, const Mark &m)
{
    const qsizetype at = nthIndex(plain, m.mark, m.occurrence);
    if (at < 0)
        return testing::AssertionFailure() << "no such mark in " << plain.toStdString();
    // A combining accent follows the letter it belongs to, while ё carries its dots itself. In
    // "рука́ - ру́ки" the second accent is at index 10, so its letter is the у at index 9.
    const qsizetype letterAt = m.mark == acute ? at - 1 : at;
    const QFontMetrics fm(label->font());
    // The position of the letter is computed below as one advance along a single line, so a label
    // too narrow for the whole text would give meaningless coordinates.
    if (fm.horizontalAdvance(plain) > label->contentsRect().width())
        return testing::AssertionFailure() << "text wraps: " << plain.toStdString();

    // The label's own text is edited rather than `plain`, since it may hold markup or escaped
    // quotes. The occurrence number must therefore mean the same mark in both strings, which holds
    // as long as the markup adds none of these characters.
    const QString shown = label->text();
    const QImage with = label->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    label->setText(withoutMark(shown, m));
    const QImage without = label->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Puts the mark back, so that later checks and the screenshot see the label as the page filled
    // it.
    label->setText(shown);

    const QRect diff = inkBox(with, [&](int x, int y) { return with.pixel(x, y) != without.pixel(x, y); });
    if (diff.isEmpty())
        return testing::AssertionFailure() << "the mark draws nothing in " << plain.toStdString();
    // The corner pixel stands for the background; this relies on no glyph reaching the label's top
    // left corner and on a plain fill behind the text.
    const QRgb background = without.pixel(0, 0);
    const QRect textInk = inkBox(without, [&](int x, int y) { return without.pixel(x, y) != background; });
    const QString letter = plain.mid(letterAt, 1);
    const qreal advance = fm.horizontalAdvance(letter);
    // The leftmost ink isn't where the line starts: the first glyph is offset by its left bearing.
    // Taking that away gives the origin from which the advances are counted.
    const qreal lineStart = textInk.left() - fm.leftBearing(plain.at(0));
    const qreal letterLeft = lineStart + fm.horizontalAdvance(plain.left(letterAt));
    // QRect::right() is the last column inside the rectangle, hence the + 1: a mark in columns 10
    // to 13 has its centre at 12.0.
    const qreal centre = (diff.left() + diff.right() + 1) / 2.0;
    // The letter's top in the columns of the mark, drawn without it.
    int letterTop = without.height();
    for (int x = diff.left(); x <= diff.right(); ++x)
        for (int y = 0; y < without.height(); ++y)
            if (without.pixel(x, y) != background) {
                // Scanning downwards, the first inked pixel of a column is its top, so the scan of
                // that column can stop. If no column under the mark has ink, letterTop keeps the
                // image height.
                letterTop = qMin(letterTop, y);
                break;
            }
    // If removing the mark moves the rest of the line, the differing area runs on through the
    // following letters and becomes far wider than one letter. The 3 px leave room for
    // antialiasing and a slight overhang.
    if (diff.width() > advance + 3)
        return testing::AssertionFailure()
            << "the mark spans " << diff.width() << " px, its letter " << advance << " px: " << plain.toStdString();
    if (centre < letterLeft - 2 || centre > letterLeft + advance + 2)
        return testing::AssertionFailure() << "the mark stands at " << centre << ", its letter at " << letterLeft
                                           << ".." << letterLeft + advance << ": " << plain.toStdString();
    // Rows grow downwards, so a larger bottom means a lower mark. One row of overlap with the
    // letter's top is accepted.
    if (diff.bottom() > letterTop + 1)
        return testing::AssertionFailure() << "the mark reaches down to " << diff.bottom() << ", the letter's top is "
                                           << letterTop << ": " << plain.toStdString();
    return testing::AssertionSuccess();
}

/// Every code point of `text` has a glyph in `label`'s font (with its fall-back face).
bool rendersAll(const QLabel *label, const QString &text)
{
    const QFontMetrics fm(label->font());
    // Works on UCS-4 code points, so a character stored as a surrogate pair is looked up once as a
    // whole. Spaces are skipped because they need no visible glyph.
    for (const char32_t c : text.toUcs4())
        if (!QChar::isSpace(c) && !fm.inFontUcs4(c))
            return false;
    return true;
}

// Finds the first label of that object name whose text equals `text` or contains its HTML-escaped
// form; a quote in a rich-text label is stored as &quot;, so a plain comparison would miss it.
// Returns null when none matches, which callers must check.
QLabel *labelShowing(QWidget *root, const QString &name, const QString &text)
{
    for (QLabel *l : root->findChildren<QLabel *>(name))
        if (l->text() == text || l->text().contains(text.toHtmlEscaped()))
            return l;
    return nullptr;
}

// Runs the real pages on a fresh data root with a manual clock and the built-in course. The tests
// open pages through open(), which also clears away what the previous opening left.
class QuestLevelViewShotsTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        startServices();
        quietUi();
        // The seed is fixed before the catalogue is created below, so that random draws from this
        // source repeat from run to run. Seed and catalogue are both global, which is why the
        // tear-down step resets them for the tests that follow.
        EffectRandom::setTestSeed(11u);
        atTearDown([] {
            EffectRandom::setTestSeed(std::nullopt);
            QuestDataManager::setInstance(nullptr);
        });
        fw::Navigator::instance().setAnimationsEnabled(false);
        QuestDataManager::setInstance(std::make_unique<QuestDataManager>(builtInQuestProviders));
    }

    // Handling one round of events can post further ones, such as layout or deferred work, so
    // three rounds are run before the widgets are read.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            testsupport::spinEvents(0);
    }

    /// The catalogue's record with `levelId` whose first knowledge point is `firstPointId`
    /// (ids repeat across providers).
    static QuestLevelPtr level(const QString &levelId, const QString &firstPointId)
    {
        // The isEmpty() test must come before first(), which may not be called on an empty list.
        // An unknown pair of ids gives a null pointer.
        for (const QuestLevelPtr &l : QuestDataManager::instance().getAllLevels())
            if (l->levelId == levelId && !l->knowledgePoints.isEmpty()
                && l->knowledgePoints.first().pointId == firstPointId)
                return l;
        return {};
    }

    // Shows `record` on a new window of the given size. An earlier window is first sent to a blank
    // route, so its page goes while the window still exists; then the window and the progress
    // service are dropped, so that no progress carries over from one opening to the next.
    QuestLearningPage *open(QSize size, const QuestLevelPtr &record)
    {
        if (window) {
            replaceAll(QStringLiteral("/blank"));
            settle();
            window.reset();
            fw::Container::instance().remove<QuestProgressService>({}, true);
        }
        showWindow(AppPages::pages(), size);
        push(Routes::questLearning, QVariantMap{ { QStringLiteral("level"), QVariant::fromValue(record) } });
        settle();
        return currentPage<QuestLearningPage>();
    }
};

/// One level of each provider, shown at a point and a question that hold the course's marks.
struct LevelShot {
    const char *name;
    const char *levelId;
    const char *firstPointId;
    // Zero-based; the test gets there by calling nextKnowledge() that many times from the first
    // point.
    int pointIndex;
    /// An example of that point and the marks it must show on their letters.
    const char *example;
    QList<Mark> exampleMarks;
    // The test reaches this question by answering the ones before it, so it has to belong to the
    // same level.
    const char *questionId;
    /// The question's text or one of its options, and its marks.
    const char *questionPart;
    QList<Mark> questionMarks;
};

const QChar yo(0x0451);
const QChar capitalYo(0x0401);

// The ids of a level and of its first point are given together because a level id alone is
// ambiguous, and their numbers need not agree: level_14 starts with kp_12_1. An empty mark list,
// as for the vocabulary example, skips the pixel check, but the label must still be found and have
// its glyphs.
const LevelShot levelShots[] = {
    { "intro_level_1", "level_1", "kp_1_1", 0, "А Б В Г Д Е Ё Ж З И Й", { { capitalYo, 0 } }, "q_1_4",
        "字母\"Ё\"在字母表中排第几？", { { capitalYo, 0 } } },
    { "alphabet_level_3", "level_3", "kp_3_1", 2, "ёлка", { { yo, 0 } }, "q_3_18", "Ё", { { capitalYo, 0 } } },
    { "basics_level_7", "level_7", "kp_7_1", 0, "рука́ - ру́ки", { { acute, 0 }, { acute, 1 } }, "q_7_2",
        "\"ма́ма\"的重音在第几音节？", { { acute, 0 } } },
    { "vocabulary_level_14", "level_14", "kp_12_1", 0, "студент → студенты", {}, "q_14_18", "\"сёстры\"的单数主格是？",
        { { yo, 0 } } },
    { "conversation_level_20", "level_20", "kp_18_1", 0, "Это дёшево", { { yo, 0 } }, "q_20_3",
        "\"Это дёшево\"的中文意思是？", { { yo, 0 } } },
    { "grammar_level_27", "level_27", "kp_27_1", 0, "окно́ - о́кна", { { acute, 0 }, { acute, 1 } }, "q_27_2",
        "\"рука́\"（手）的复数主格重音在哪里？", { { acute, 0 } } },
};

} // namespace

TEST_F(QuestLevelViewShotsTest, OneLevelOfEachProviderShowsItsMarksOnTheirLettersInTheRealViews)
{
    // Six levels, two sizes and two themes give 24 page openings, each with one shot of the
    // knowledge view and one of the test view.
    for (const LevelShot &shot : levelShots) {
        const QuestLevelPtr record = level(QLatin1String(shot.levelId), QLatin1String(shot.firstPointId));
        ASSERT_TRUE(record) << shot.name;
        const KnowledgePointModel &point = record->knowledgePoints.at(shot.pointIndex);
        const QString example = QString::fromUtf8(shot.example);
        const QString part = QString::fromUtf8(shot.questionPart);
        for (const QSize size : { QSize(700, 1000), QSize(1400, 900) }) {
            for (const bool dark : { false, true }) {
                const QString suffix = QStringLiteral("%1_%2_%3")
                                           .arg(QLatin1String(shot.name))
                                           .arg(size.width())
                                           .arg(dark ? "dark" : "light");
                SCOPED_TRACE(suffix.toStdString());
                // The theme is set before the page is opened, so its widgets are built with the
                // right colours from the start.
                setDark(dark);
                QuestLearningPage *page = open(size, record);
                ASSERT_TRUE(page);
                QuestLearningController *run = page->controller();
                ASSERT_TRUE(run);
                while (run->currentKnowledgeIndex() < shot.pointIndex)
                    run->nextKnowledge();
                settle();

                auto *knowledge = qobject_cast<KnowledgeView *>(page->currentView());
                ASSERT_TRUE(knowledge);
                // 1400x900 is wider than tall and gets the large layout; 700x1000 gets the compact
                // one.
                EXPECT_EQ(knowledge->layoutRule().large, size.width() == 1400);
                auto *title = page->findChild<QLabel *>(QStringLiteral("knowledgeTitle"));
                ASSERT_TRUE(title);
                EXPECT_EQ(title->text(), point.title);
                const QList<QLabel *> examples = page->findChildren<QLabel *>(QStringLiteral("exampleReroror"));
                // An ASSERT, because the loop below uses the same index for the labels and for the
                // model's examples.
                ASSERT_EQ(examples.size(), point.examples.size());
                for (int i = 0; i < examples.size(); ++i) {
                    EXPECT_EQ(examples[i]->text(), point.examples[i].reroror);
                    EXPECT_TRUE(rendersAll(examples[i], examples[i]->text())) << examples[i]->text().toStdString();
                }
                QLabel *exampleLabel = labelShowing(page, QStringLiteral("exampleReroror"), example);
                ASSERT_TRUE(exampleLabel) << shot.example;
                for (const Mark &m : shot.exampleMarks)
                    EXPECT_TRUE(markSitsOnItsLetter(exampleLabel, example, m));
                screenshot(QStringLiteral("quest_learning"), QStringLiteral("knowledge_view_") + suffix);

                run->startTest();
                settle();
                // Each question passed on the way is answered correctly before moving on. If the
                // id never turns up, the current question ends up null, the loop stops and the
                // assertion after it reports the id.
                while (run->currentQuestion() && run->currentQuestion()->questionId != QLatin1String(shot.questionId)) {
                    run->selectAnswer(run->currentQuestion()->correctAnswer);
                    run->nextQuestion();
                }
                settle();
                ASSERT_TRUE(run->currentQuestion()) << shot.questionId;
                auto *test = qobject_cast<TestView *>(page->currentView());
                ASSERT_TRUE(test);
                const QuestionModel &q = *run->currentQuestion();
                auto *questionText = page->findChild<QLabel *>(QStringLiteral("questionText"));
                ASSERT_TRUE(questionText);
                // The label holds the question inside markup, so the escaped form is searched for;
                // the glyph check below uses the plain text, where escapes can't hide or add
                // characters.
                EXPECT_TRUE(questionText->text().contains(q.question.toHtmlEscaped()));
                EXPECT_TRUE(rendersAll(questionText, q.question));
                // The speaker button must exist exactly when the question contains text that can
                // be spoken, so both a missing and a superfluous button fail.
                EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("questionSpeaker")) != nullptr,
                    TestViewText::containsReroror(q.question));
                for (int i = 0; i < q.options.size(); ++i) {
                    QWidget *row = page->findChild<QWidget *>(QStringLiteral("option%1").arg(i));
                    ASSERT_TRUE(row);
                    QLabel *optionLabel = nullptr;
                    for (QLabel *l : row->findChildren<QLabel *>())
                        if (l->text() == q.options[i])
                            optionLabel = l;
                    ASSERT_TRUE(optionLabel) << q.options[i].toStdString();
                    EXPECT_TRUE(rendersAll(optionLabel, q.options[i]));
                }
                // The part named in the table is either the whole question or one option. The
                // option rows are searched only while no label has been found, and a part that is
                // neither leaves the pointer null for the assertion below.
                QLabel *partLabel = part == q.question ? questionText : nullptr;
                for (int i = 0; !partLabel && i < q.options.size(); ++i)
                    if (q.options[i] == part)
                        for (QLabel *l :
                            page->findChild<QWidget *>(QStringLiteral("option%1").arg(i))->findChildren<QLabel *>())
                            if (l->text() == part)
                                partLabel = l;
                ASSERT_TRUE(partLabel) << shot.questionPart;
                for (const Mark &m : shot.questionMarks)
                    EXPECT_TRUE(markSitsOnItsLetter(partLabel, part, m));
                screenshot(QStringLiteral("quest_learning"), QStringLiteral("test_view_") + suffix);
            }
        }
    }
    // The last page is closed here in the same order as in open(), before the fixture's tear-down
    // clears the catalogue.
    replaceAll(QStringLiteral("/blank"));
    settle();
    window.reset();
}
