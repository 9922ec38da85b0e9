#include "app_pages.h"
#include "framework/app_window.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "modules/grammar/grammar_controller.h"
#include "modules/grammar/grammar_test_page.h"
#include "modules/grammar/services/grammar_bank_repository.h"
#include "modules/grammar/services/grammar_course_repository.h"
#include "support/app_harness.h"
#include "widgets/app_background.h"

#include <QHash>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

// The running test page on real bank questions: the first question of every written list, and
// the few questions whose shape stresses the layout most (longest stem, longest option, "对"/"错").
// Each picture is checked for what a learner must see: the stem, every option, nothing cut off.

namespace {

struct ListShot {
    const char *list;
    const char *firstId;
};

const ListShot kListShots[] = {
    { "grammar_test_bank/complex_sentences", "complex_1" },
    { "grammar_test_bank/mood_modality", "mood_1" },
    { "grammar_test_bank/lexical_grammar", "lexical_1" },
    { "grammar_test_bank/noun_cases", "noun_case_1" },
    { "grammar_test_bank/verb_aspects", "verb_aspect_1" },
    { "grammar_test_bank/adjective_agreement", "adj_agree_1" },
    { "grammar_test_bank/pronouns", "pronoun_1" },
    { "grammar_test_bank/numerals", "numeral_1" },
    { "grammar_test_bank/prepositions", "prep_1" },
    { "grammar_test_bank/verbs_of_motion", "motion_verb_1" },
    { "grammar_test_bank/tenses", "tense_1" },
    { "grammar_test_bank/action_verbs", "action_1" },
    { "grammar_test_bank_part2/motion_verbs", "motion_1" },
    { "grammar_test_bank_part2/impersonal_sentences", "impersonal_1" },
    { "grammar_test_bank_part2/particles", "particles_1" },
    { "grammar_test_vocabulary/word_collocations", "collocation_1" },
    { "grammar_test_vocabulary/synonyms_analysis", "synonym_1" },
    { "grammar_test_vocabulary/semantic_classification", "semantic_1" },
    { "grammar_test_vocabulary/terminology_idioms", "terminology_1" },
    { "grammar_test_others/collective_numerals", "collective_1" },
    { "grammar_test_others/fractional_numerals", "fractional_1" },
    { "grammar_test_others/verb_mood_detailed", "mood_detailed_1" },
    { "grammar_test_others/verb_voice_detailed", "voice_detailed_1" },
    { "grammar_test_others/interjections", "interjection_1" },
    { "grammar_test_syntax_part2/infinitive_sentences", "infinitive_1" },
    { "grammar_test_syntax_part2/nominative_sentences", "nominative_1" },
    { "grammar_test_syntax_part2/two_part_one_part_sentences", "two_one_part_1" },
    { "grammar_test_syntax_part3/comparative_structures", "comparative_1" },
    { "grammar_test_syntax_part3/negative_structures", "negative_1" },
    { "grammar_test_syntax_part3/conjunctions", "conjunction_1" },
    { "grammar_test_bank_supplement/noun_plural_forms", "plural_sup_1" },
    { "grammar_test_bank_supplement/adjective_short_forms", "short_adj_sup_1" },
    { "grammar_test_bank_supplement/adverbs", "adverb_sup_1" },
    { "grammar_test_bank_supplement/verb_prefixes", "prefix_sup_1" },
    { "grammar_test_bank_supplement/particles", "particle_sup_1" },
    { "grammar_test_bank_supplement/motion_verbs", "motion_verb_sup_1" },
    { "grammar_test_bank_supplement/action_verbs", "action_verb_sup_1" },
    { "grammar_test_bank_supplement/emphasis_focus", "emphasis_1" },
    { "grammar_test_bank_supplement/hypothetical_wishes", "hypothetical_1" },
    { "grammar_test_bank_supplement/reported_speech", "reported_1" },
    { "grammar_test_bank_supplement/impersonal_sentences", "impersonal_1" },
    { "grammar_test_bank_supplement/comparison", "comparison_1" },
    { "grammar_test_bank_supplement/compound_prepositions", "compound_prep_1" },
    { "grammar_test_bank_supplement/preposition_semantics", "prep_sem_1" },
    { "grammar_test_bank_supplement/numeral_special_usage", "numeral_special_1" },
    { "grammar_test_bank_supplement/ordinal_numerals", "ordinal_1" },
    { "grammar_test_bank_supplement/demonstrative_pronouns", "demo_pronoun_1" },
    { "grammar_test_bank_supplement/pronoun_declension", "pro_decl_sup_1" },
    { "grammar_test_bank_supplement/tenses", "tense_sup_1" },
    { "grammar_test_bank_supplement/pronouns", "pronoun_sup_1" },
    { "grammar_test_bank_supplement/numerals", "numeral_sup_1" },
    { "grammar_test_bank_supplement/adjective_agreement", "adj_sup_1" },
    { "grammar_test_bank_supplement/voice", "voice_sup_1" },
    { "grammar_test_bank_supplement/conditionals", "conditional_sup_1" },
    { "grammar_test_bank_supplement/participles", "participle_sup_1" },
    { "grammar_test_bank_supplement/gerunds", "gerund_sup_1" },
    { "grammar_test_bank_supplement/word_order", "word_order_sup_1" },
    { "grammar_test_bank_supplement/noun_gender_number", "gender_sup_1" },
    { "grammar_test_bank_supplement/noun_declension_types", "declension_sup_1" },
    { "grammar_test_bank_supplement/complex_sentences", "complex_sup_1" },
    { "grammar_test_bank_supplement/mood_modality", "mood_sup_1" },
    { "grammar_test_bank_supplement/lexical_grammar", "lexical_sup_1" },
    { "grammar_test_bank_supplement/phonetic_grammar", "phonetic_sup_1" },
    { "grammar_test_bank_supplement/stylistic_grammar", "stylistic_sup_1" },
    { "grammar_test_bank_supplement/noun_cases", "noun_sup_1" },
    { "grammar_test_bank_supplement/verb_aspects", "verb_sup_1" },
    { "grammar_test_bank_supplement/prepositions", "prep_sup_1" },
    { "grammar_test_bank_supplement/verbs_of_motion", "motion_verb_sup_1" },
};

/// Lists also shot in dark: two options, long Reroror options, Chinese options, a long stem.
const QStringList kListShotsDark{ QStringLiteral("grammar_test_bank/complex_sentences"),
    QStringLiteral("grammar_test_bank/lexical_grammar"), QStringLiteral("grammar_test_bank_supplement/motion_verbs"),
    QStringLiteral("grammar_test_bank_supplement/emphasis_focus"),
    QStringLiteral("grammar_test_bank_supplement/hypothetical_wishes"),
    QStringLiteral("grammar_test_bank_supplement/conditionals"),
    QStringLiteral("grammar_test_bank_supplement/numerals"),
    QStringLiteral("grammar_test_bank_supplement/noun_declension_types"),
    QStringLiteral("grammar_test_bank_supplement/phonetic_grammar"),
    QStringLiteral("grammar_test_bank_supplement/stylistic_grammar"),
    QStringLiteral("grammar_test_bank_supplement/noun_cases") };

/// Questions past the first that stress the layout, shot wide and narrow.
const ListShot kListShotsHardest[] = {
    { "grammar_test_bank_supplement/comparison", "comparison_28" }, // longest stem
    { "grammar_test_vocabulary/word_collocations", "collocation_3" }, // mended: three distinct renderings
    { "grammar_test_others/collective_numerals", "collective_3" }, // mended stem, Cyrillic options
    { "grammar_test_syntax/inversion", "inversion_26" }, // right answer second, a comma inside it
    { "grammar_test_syntax/apposition", "apposition_37" }, // four long sentences told apart by commas
    { "grammar_test_bank_supplement/verb_prefixes", "prefix_sup_28" }, // longest option
    { "grammar_test_bank/tenses", "tense_21" }, // four long sentences
    { "grammar_test_bank_supplement/pronoun_declension", "pro_decl_sup_3" }, // "对"/"错"
    { "grammar_test_bank/noun_cases", "noun_case_3" }, // "正确"/"错误"
    { "grammar_test_syntax_part3/conjunctions", "conjunction_19" }, // longest option of the syntax banks
    { "grammar_test_extended/reported_speech", "reported_3" }, // four long sentences under a long stem
    { "grammar_test_bank_supplement/noun_cases", "verb_aspect_sup_31" }, // first of a list's second block
    { "grammar_test_bank_supplement/complex_sentences", "noun_sup_31" }, // first of a list's second block
    { "grammar_test_bank_supplement/phonetic_grammar", "phonetic_sup_32" }, // "是"/"不是" on a translation
};

/// Questions of the sound and style lists whose text needs a close look: a stress mark over its
/// vowel, and a translation whose wrong variants differ from the rendering by one small element.
const ListShot kListShotsMarked[] = {
    { "grammar_test_phonetics/stress_patterns", "stress_8" },
    { "grammar_test_style/register_differences", "register_3" },
};

const QSize kListShotsWide(1280, 800);
const QSize kListShotsNarrow(420, 900);

/// "grammar_test_bank_supplement/adverbs" → "sup_adverbs"; both base files → "base_…".
QString listShotName(const QString &list)
{
    const QString bank = list.section(QLatin1Char('/'), 0, 0);
    const QString name = list.section(QLatin1Char('/'), 1);
    return (bank == QStringLiteral("grammar_test_bank_supplement") ? QStringLiteral("sup_") : QStringLiteral("base_"))
        + name;
}

/// The option's own text: the row's one label of its own (the letter sits in its badge).
QLabel *listShotOptionText(QWidget *row)
{
    const QList<QLabel *> own = row->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    return own.size() == 1 ? own.first() : nullptr;
}

class GrammarListShotsTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        startServices();
        quietUi();
        GrammarBankRepository::useRootForTests({});
        GrammarCourseRepository::useRootForTests(QStringLiteral(":/grammar_golden/course_fixture"));
        atTearDown([] { GrammarCourseRepository::useRootForTests({}); });
        fw::Navigator::instance().setAnimationsEnabled(false);
        showWindow(AppPages::pages(), kListShotsWide);
    }

    /// Opens the test page of `key` and starts its run; the controller's only link answers with
    /// the questions put under that key, so the run opens on their first.
    void openRun(const QString &key, const GrammarQuestionList &questions)
    {
        replaceAll(QStringLiteral("/blank"));
        testsupport::spinEvents(0);
        m_runs.insert(key, questions);
        if (!fw::Container::instance().isRegistered<GrammarController>()) {
            const QHash<QString, GrammarQuestionList> *runs = &m_runs;
            QList<GrammarController::Link> chain{ [runs](const QString &topicId) { return runs->value(topicId); } };
            fw::Container::instance().put<GrammarController>(
                std::make_unique<GrammarController>(GrammarController::CatalogueSource{}, chain));
        }
        push(QStringLiteral("/grammarTest/") + key);
        testsupport::spinEvents(0);
        testsupport::spinEvents(0);
        QWidget *begin = nav().currentPage()->findChild<QWidget *>(QStringLiteral("grammarBeginTest"));
        ASSERT_NE(begin, nullptr);
        QTest::mouseClick(begin, Qt::LeftButton, {}, begin->rect().center());
        testsupport::spinEvents(0);
        testsupport::spinEvents(0);
    }

    /// The page shows `q` as the first of the run: its stem, its options in order, none of the
    /// text cut off or pushed past the window's right edge.
    void expectShows(const GrammarQuestion &q)
    {
        QWidget *page = nav().currentPage();
        ASSERT_NE(qobject_cast<GrammarTestPage *>(page), nullptr);
        ASSERT_NE(page->findChild<QWidget *>(QStringLiteral("grammarTestRunning")), nullptr);
        auto *count = page->findChild<QLabel *>(QStringLiteral("grammarQuestionCount"));
        ASSERT_NE(count, nullptr);
        EXPECT_TRUE(count->text().startsWith(QStringLiteral("问题 1 / "))) << count->text().toStdString();
        auto *stem = page->findChild<QLabel *>(QStringLiteral("grammarQuestionText"));
        ASSERT_NE(stem, nullptr);
        EXPECT_EQ(stem->text(), q.question());
        expectWhole(stem);
        const QList<QWidget *> rows = page->findChildren<QWidget *>(QStringLiteral("grammarOption"));
        ASSERT_EQ(rows.size(), q.options().size());
        for (int i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i]->accessibleName(), QString(QChar('A' + i)));
            QLabel *text = listShotOptionText(rows[i]);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->text(), q.options()[i]);
            expectWhole(text);
            EXPECT_TRUE(rows[i]->isVisibleTo(window.get()));
        }
        expectBackgroundShows();
    }

    /// The body lets the page background through: an empty spot near the bottom-left corner
    /// shows what the background paints there, not a flat fill over it.
    void expectBackgroundShows()
    {
        QWidget *page = nav().currentPage();
        auto *background = page->findChild<AppBackground *>();
        ASSERT_NE(background, nullptr);
        const QPoint spot(8, background->height() - 20);
        const QImage painted = background->backgroundPixmap().toImage();
        const QImage shown = background->grab().toImage();
        ASSERT_TRUE(painted.valid(spot) && shown.valid(spot));
        EXPECT_EQ(QColor(shown.pixel(spot)).name().toStdString(), QColor(painted.pixel(spot)).name().toStdString());
    }

    /// A wrapped label has the height its text needs at its width and ends inside the window.
    void expectWhole(QLabel *l)
    {
        EXPECT_GE(l->height(), l->heightForWidth(l->width())) << l->text().toStdString();
        const QRect inWindow(l->mapTo(window.get(), QPoint(0, 0)), l->size());
        EXPECT_LE(inWindow.right(), window->width()) << l->text().toStdString();
        EXPECT_GE(inWindow.left(), 0) << l->text().toStdString();
    }

    void shoot(const QString &name, QSize size)
    {
        window->resize(size);
        testsupport::spinEvents(0);
        testsupport::spinEvents(0);
        const QImage shot(screenshot(QStringLiteral("grammar/lists"), name));
        EXPECT_EQ(shot.size(), window->grab().size()) << name.toStdString();
    }

    static GrammarQuestionList listFrom(const QString &list, const QString &id)
    {
        const GrammarQuestionList all = GrammarBankRepository::instance().list(list);
        for (int i = 0; i < all.size(); ++i) {
            if (all[i].id() == id)
                return all.mid(i);
        }
        return {};
    }

private:
    QHash<QString, GrammarQuestionList> m_runs;
};

} // namespace

TEST_F(GrammarListShotsTest, EveryWrittenListOpensOnItsFirstQuestion)
{
    for (const bool dark : { false, true }) {
        setDark(dark);
        const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
        int n = 0;
        for (const ListShot &s : kListShots) {
            const QString list = QString::fromUtf8(s.list);
            if (dark && !kListShotsDark.contains(list))
                continue;
            SCOPED_TRACE(s.list);
            const GrammarQuestionList questions = GrammarBankRepository::instance().list(list);
            ASSERT_FALSE(questions.isEmpty());
            ASSERT_EQ(questions.first().id(), QString::fromUtf8(s.firstId));
            openRun(QStringLiteral("list_shot_%1").arg(++n), questions);
            shoot(listShotName(list) + QStringLiteral("_") + mode, kListShotsWide);
            expectShows(questions.first());
            // Every list is checked on a phone-wide window too; the dark ones keep the picture.
            if (dark) {
                shoot(listShotName(list) + QStringLiteral("_narrow_") + mode, kListShotsNarrow);
            } else {
                window->resize(kListShotsNarrow);
                testsupport::spinEvents(0);
                testsupport::spinEvents(0);
            }
            expectShows(questions.first());
            window->resize(kListShotsWide);
        }
    }
}

TEST_F(GrammarListShotsTest, TheLongestAndTheJudgementQuestionsFitWideAndNarrow)
{
    for (const bool dark : { false, true }) {
        setDark(dark);
        const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
        int n = 0;
        for (const ListShot &s : kListShotsHardest) {
            SCOPED_TRACE(s.firstId);
            const GrammarQuestionList questions = listFrom(QString::fromUtf8(s.list), QString::fromUtf8(s.firstId));
            ASSERT_FALSE(questions.isEmpty());
            openRun(QStringLiteral("hard_shot_%1").arg(++n), questions);
            const QString name = QString::fromUtf8(s.firstId);
            shoot(name + QStringLiteral("_") + mode, kListShotsWide);
            expectShows(questions.first());
            shoot(name + QStringLiteral("_narrow_") + mode, kListShotsNarrow);
            expectShows(questions.first());
        }
    }
}

TEST_F(GrammarListShotsTest, AStressMarkAndATranslationWithCloseVariantsShowWhole)
{
    for (const bool dark : { false, true }) {
        setDark(dark);
        const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
        int n = 0;
        for (const ListShot &s : kListShotsMarked) {
            SCOPED_TRACE(s.firstId);
            const GrammarQuestionList questions = listFrom(QString::fromUtf8(s.list), QString::fromUtf8(s.firstId));
            ASSERT_FALSE(questions.isEmpty());
            openRun(QStringLiteral("marked_shot_%1").arg(++n), questions);
            const QString name = QString::fromUtf8(s.firstId);
            shoot(name + QStringLiteral("_") + mode, kListShotsWide);
            expectShows(questions.first());
            shoot(name + QStringLiteral("_narrow_") + mode, kListShotsNarrow);
            expectShows(questions.first());
        }
    }
    // The stem keeps its combining accents: за́мок and замо́к, one mark each.
    const GrammarQuestionList stress
        = listFrom(QStringLiteral("grammar_test_phonetics/stress_patterns"), QStringLiteral("stress_8"));
    ASSERT_FALSE(stress.isEmpty());
    EXPECT_EQ(stress.first().question().count(QChar(0x0301)), 2);
}
