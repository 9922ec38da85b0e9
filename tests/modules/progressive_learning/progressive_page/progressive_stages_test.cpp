/*
 * Checks the stage widgets of the progressive mode, first through static rules and then on a live
 * page. The rule tests feed fixed inputs to functions such as stateFor, reordered and lookOf and
 * need no page. The page tests serve their words, open the page at a chosen size, find widgets by
 * object name and click them. They then read the outcome from the label's state property, from the
 * controller's current word or from positions in the window, so object names and property values
 * are part of what is tested.
 */
#include "progressive_page_fixture.h"

#include "modules/progressive_learning/stages/matching_stage.h"
#include "modules/progressive_learning/stages/progressive_stage_screen.h"
#include "modules/progressive_learning/stages/sentence_reconstruction_stage.h"
#include "modules/progressive_learning/stages/spelling_stage.h"
#include "modules/progressive_learning/stages/stage_option_button.h"
#include "modules/progressive_learning/stages/word_detail_stage_content.h"
#include "modules/progressive_learning/stages/word_detail_stage_widgets.h"
#include "widgets/effects/effect_random.h"
#include "widgets/glyph_icon.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

using State = StageOptionButton::State;

TEST(ProgressiveStageRulesTest, OptionStatesByChoiceAndRightAnswer)
{
    struct Case {
        int index;
        // -1 means that nothing is chosen yet; then even the right option must not give itself
        // away.
        int selected;
        int correct;
        State state;
    };
    // The right answer is 2 throughout. If 1 is chosen, option 1 is chosenWrong, option 2 is right
    // and option 3 is other; if 2 is chosen, option 2 is chosenRight and the rest are other.
    const Case cases[] = {
        { 0, -1, 2, State::unanswered },
        { 2, -1, 2, State::unanswered },
        { 2, 2, 2, State::chosenRight },
        { 1, 1, 2, State::chosenWrong },
        { 2, 1, 2, State::right },
        { 3, 1, 2, State::other },
        { 0, 2, 2, State::other },
    };
    for (const Case &c : cases)
        EXPECT_EQ(StageOptionButton::stateFor(c.index, c.selected, c.correct), c.state) << c.index << c.selected;
    // Letters count from zero, so index 3 is the fourth letter.
    EXPECT_EQ(StageOptionButton::letterFor(0), QStringLiteral("A"));
    EXPECT_EQ(StageOptionButton::letterFor(3), QStringLiteral("D"));
    // Answered buttons do not react.
    StageOptionButton answered(1, QStringLiteral("猫"), State::right, false);
    EXPECT_FALSE(answered.isEnabled());
    StageOptionButton open(1, QStringLiteral("猫"), State::unanswered, false);
    EXPECT_TRUE(open.isEnabled());
}

TEST(ProgressiveStageRulesTest, WideOnlyWhenTheOfferedWidthExceeds600AndTheWindowIsLandscape)
{
    struct Case {
        int offered;
        QSize window;
        bool wide;
    };
    // Both limits are strict: 601 is wide and 600 is not, and a square 1000 by 1000 window does
    // not count as landscape. The first case has width enough but fails on its portrait window.
    const Case cases[] = { { 800, { 800, 1000 }, false }, { 601, { 1280, 720 }, true }, { 600, { 1280, 720 }, false },
        { 1280, { 1280, 720 }, true }, { 420, { 420, 800 }, false }, { 1000, { 1000, 1000 }, false } };
    for (const Case &c : cases)
        EXPECT_EQ(ProgressiveStageScreen::isWideLayout(c.offered, c.window), c.wide) << c.offered << c.window.width();
}

TEST(ProgressiveStageRulesTest, ExplanationCutAndTextRules)
{
    const QString hundred(100, QLatin1Char('a'));
    EXPECT_EQ(WordDetailStageWidgets::collapsedText(hundred), hundred);
    // The limit of 100 counts the text without the dots: 101 characters become the first 100 plus
    // "...", which is longer than the text it replaces.
    EXPECT_EQ(WordDetailStageWidgets::collapsedText(hundred + QLatin1Char('b')), hundred + QStringLiteral("..."));
    EXPECT_TRUE(WordDetailStageContent::isRerororText(QStringLiteral("ёлка")));
    // Ё lies outside the contiguous А to я block of Unicode, so a plain range check would miss it.
    // Standing alone, it has no other Cyrillic letter to carry the match.
    EXPECT_TRUE(WordDetailStageContent::isRerororText(QStringLiteral("Ё")));
    EXPECT_FALSE(WordDetailStageContent::isRerororText(QStringLiteral("hello 你好")));
    EXPECT_EQ(WordDetailStageContent::speakingLanguage(QStringLiteral("дом")), QStringLiteral("ru"));
    EXPECT_EQ(WordDetailStageContent::speakingLanguage(QStringLiteral("房子")), QStringLiteral("zh"));
    LearningWordData d;
    // The description wins when it has text, the explanation fills in when it has none, and with
    // neither the result is nullopt, not an empty string.
    d.setExplanation(QStringLiteral("解释"));
    d.setDescription(QString());
    EXPECT_EQ(WordDetailStageContent::explanationText(d), QStringLiteral("解释"));
    d.setDescription(QStringLiteral("描述"));
    EXPECT_EQ(WordDetailStageContent::explanationText(d), QStringLiteral("描述"));
    d.setDescription(QString());
    d.setExplanation(QString());
    EXPECT_FALSE(WordDetailStageContent::explanationText(d).has_value());
}

TEST(ProgressiveStageRulesTest, ReorderPutsTheDraggedWordAtTheTargetsPlace)
{
    const QStringList four = { "a", "b", "c", "d" };
    struct Case {
        int from;
        int to;
        QStringList result;
    };
    // The target index applies after the dragged word is taken out: moving 0 to 2 leaves b, c, d
    // and puts a at index 2, giving b, c, a, d. An index outside the list, 9 or -1, leaves the
    // order as it was.
    const QList<Case> cases = { { 0, 2, { "b", "c", "a", "d" } }, { 3, 1, { "a", "d", "b", "c" } }, { 1, 1, four },
        { 0, 9, four }, { -1, 2, four } };
    for (const Case &c : cases)
        EXPECT_EQ(SentenceReconstructionStage::reordered(four, c.from, c.to), c.result) << c.from << c.to;
}

TEST(ProgressiveStageRulesTest, SpellingTilesKeepEveryCharacterWithItsCase)
{
    // A fixed seed makes random choices repeat from run to run, so a failure can be reproduced.
    EffectRandom::setTestSeed(5);
    for (const QString &word :
        { QStringLiteral("Анна"), QStringLiteral("из-за"), QStringLiteral("добрый день"), QStringLiteral("длинное") }) {
        QStringList tiles = SpellingStage::letterTiles(word);
        ASSERT_EQ(tiles.size(), word.size()) << word.toStdString();
        QStringList expected;
        for (const QChar ch : word)
            expected << QString(ch);
        // Sorting both lists takes the tile order out of the comparison but keeps duplicates,
        // which comparing sets would lose.
        std::sort(tiles.begin(), tiles.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(tiles, expected) << word.toStdString(); // doubled н twice, А upper-case, - and space as tiles
    }
    EffectRandom::setTestSeed(std::nullopt);
}

TEST(ProgressiveStageRulesTest, MatchingCardLooksProgressAndShake)
{
    MatchingGameData game;
    // Pairs 1 and 2 share the translation 猫, so either Chinese card is a right partner for either
    // word.
    game.pairs = { { "дом", "房子" }, { "кот", "猫" }, { "кошка", "猫" }, { "вода", "水" }, { "море", "海" } };
    game.rerororOrder = { 0, 1, 2, 3, 4 };
    // The Chinese column runs backwards: row 0 shows pair 4 and row 2 shows pair 2. The matches
    // hold pair indexes, not rows, so lookOf has to go through this order first.
    game.chineseOrder = { 4, 3, 2, 1, 0 };
    game.matches = { { 0, 0 }, { 3, 4 }, { 1, 2 } }; // right, wrong, right by the same translation
    using Look = MatchingStage::CardLook;
    EXPECT_EQ(MatchingStage::lookOf(game, true, 0, {}), Look::correct);
    EXPECT_EQ(MatchingStage::lookOf(game, true, 3, {}), Look::wrong);
    EXPECT_EQ(MatchingStage::lookOf(game, false, 0, {}), Look::wrong); // Chinese card of pair 4
    EXPECT_EQ(MatchingStage::lookOf(game, true, 1, {}), Look::correct);
    EXPECT_EQ(MatchingStage::lookOf(game, false, 2, {}), Look::correct);
    // Pair 4 is used on the Chinese side only, by the wrong join { 3, 4 }, so its word card is
    // still free to be selected.
    EXPECT_EQ(MatchingStage::lookOf(game, true, 4, QStringLiteral("море|4")), Look::selected);
    // The word alone does not select a card; the number after the bar has to agree too.
    EXPECT_EQ(MatchingStage::lookOf(game, true, 4, QStringLiteral("море|3")), Look::plain);
    EXPECT_EQ(MatchingStage::progressOf(game), qMakePair(2, 5)); // wrong joins do not count
    MatchingGameData empty;
    EXPECT_EQ(MatchingStage::progressOf(empty), qMakePair(0, 0));
    // The shake: left while v >= 0.5, right below, at rest at 0 and 1.
    EXPECT_EQ(MatchingStage::shakeOffset(0), 0);
    EXPECT_EQ(MatchingStage::shakeOffset(-0.2), 0);
    EXPECT_DOUBLE_EQ(MatchingStage::shakeOffset(0.25), 6);
    EXPECT_DOUBLE_EQ(MatchingStage::shakeOffset(0.5), -4);
    EXPECT_DOUBLE_EQ(MatchingStage::shakeOffset(1), 0);
}

// s2 is in Latin letters, has no example and comes second, so a single rating leads from a word
// with all its cards to one without.
const QList<ProgressiveSessionTest::Entry> kStageWords = {
    { "s1", "молоко", "牛奶", "Я пью молоко" },
    { "s2", "hello", "你好", "" },
    { "s3", "окно", "窗户", "Окно открыто" },
};

TEST_F(ProgressivePageTest, TheTranslationCardTogglesAndAWordWithoutCyrillicHasNoRerororCards)
{
    serveWords(kStageWords);
    openPage(QSize(420, 800));
    ASSERT_EQ(controller->currentStage.value(), LearningStage::wordDetail);
    auto *body = shown<QLabel>(QStringLiteral("translationBody"));
    ASSERT_TRUE(body);
    EXPECT_EQ(body->text(), QStringLiteral("牛奶"));
    QWidget *card = shown(QStringLiteral("translation_s1"));
    ASSERT_TRUE(card);
    EXPECT_FALSE(shown(QStringLiteral("translationHidden")));
    // Without an explicit point QTest would click the centre of the card.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
    // The same label pointer is read again after the second click, so toggling must keep this
    // label alive and not build a new one.
    EXPECT_EQ(body->property("visibleState").toString(), QStringLiteral("hidden"));
    // Hidden: the eye-off icon before the prompt, and no emoji standing in for it.
    auto *eye = shown<GlyphIcon>(QStringLiteral("translationHiddenIcon"));
    ASSERT_TRUE(eye);
    EXPECT_EQ(eye->glyph(), Icons::visibility_off);
    // findChildren also returns hidden labels, so only visible ones are gathered; otherwise a
    // translation kept in a hidden label would count as shown.
    QStringList texts;
    for (QLabel *l : card->findChildren<QLabel *>())
        if (l->isVisible())
            texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("点击显示翻译"))) << texts.join(QLatin1Char('|')).toStdString();
    // Joined, the texts are searched for the emoji inside longer strings, whereas contains() on
    // the list matches whole labels only.
    EXPECT_FALSE(texts.join(QString()).contains(QStringLiteral("👁")));
    EXPECT_FALSE(texts.contains(QStringLiteral("牛奶")));
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(body->property("visibleState").toString(), QStringLiteral("visible"));
    EXPECT_EQ(body->text(), QStringLiteral("牛奶"));
    EXPECT_FALSE(shown(QStringLiteral("translationHidden")));
    EXPECT_TRUE(shown(QStringLiteral("ipaText")));

    // Two fast clicks on the rating the screen showed rate one word; a word without Cyrillic
    // letters then shows no IPA card and no example.
    QWidget *know = shown(QStringLiteral("compactKnow"));
    ASSERT_TRUE(know);
    // Nothing settles between the clicks, so the second reaches the same widget. If it counted as
    // well, s2 would be rated too and the current word would be s3.
    QTest::mouseClick(know, Qt::LeftButton);
    QTest::mouseClick(know, Qt::LeftButton);
    settle();
    EXPECT_EQ(controller->currentWord()->wordId(), QStringLiteral("s2"));
    EXPECT_FALSE(shown(QStringLiteral("ipaText")));
    EXPECT_FALSE(shown(QStringLiteral("exampleSentence")));
    // Proves that the page for s2 is really up, so the missing cards above are not just an empty
    // screen.
    EXPECT_TRUE(shown(QStringLiteral("translation_s2")));
}

} // namespace

namespace {

// Words whose cards differ in size: a long word with an example, a short Latin one without.
const QList<ProgressiveSessionTest::Entry> kUnevenWords = {
    { "u1", "достопримечательность", "名胜古迹；值得一看的地方", "Это главная достопримечательность города." },
    { "u2", "hi", "嗨", "" },
    { "u3", "окно", "窗户", "Окно открыто" },
};

} // namespace

// On the wide layout the word card and the side panel keep their places from word to word.
TEST_F(ProgressivePageTest, TheWordStageKeepsItsColumnsInPlaceFromWordToWord)
{
    // All three windows are landscape and must show the side panel. With both themes this makes
    // six passes, each on a newly opened page.
    for (const QSize size : { QSize(1400, 800), QSize(1280, 720), QSize(700, 500) }) {
        for (const bool dark : { false, true }) {
            // The width alone tells the sizes apart, giving names such as word_columns_700_dark.
            const QString name = QStringLiteral("word_columns_%1_%2").arg(size.width()).arg(dark ? "dark" : "light");
            SCOPED_TRACE(name.toStdString());
            setDark(dark);
            serveWords(kUnevenWords);
            openPage(size);
            ASSERT_EQ(controller->currentStage.value(), LearningStage::wordDetail);
            QList<QRect> panels;
            QList<QRect> cards;
            for (int word = 0; word < 3; ++word) {
                // Panel and card are looked up again for each word, so the test holds whether the
                // stage reuses its widgets or rebuilds them.
                QWidget *panel = shown(QStringLiteral("sidePanel"));
                ASSERT_TRUE(panel) << "word " << word;
                QWidget *card = shown(QStringLiteral("translation_%1").arg(kUnevenWords[word].id));
                ASSERT_TRUE(card) << "word " << word;
                // A widget's own position is relative to its parent; mapping to the window gives
                // all words one common frame.
                panels << QRect(panel->mapTo(window.get(), QPoint()), panel->size());
                cards << QRect(card->mapTo(window.get(), QPoint()), card->size());
                screenshot(QStringLiteral("progressive"), QStringLiteral("%1_word%2").arg(name).arg(word + 1));
                // Three words need only two ratings; the last word is measured but not rated.
                if (word < 2)
                    ASSERT_TRUE(click(QStringLiteral("sideKnow")));
            }
            for (int word = 1; word < 3; ++word) {
                EXPECT_EQ(panels[word], panels[0]) << "the side panel moved at word " << word + 1;
                // Only x and width are compared for the card, since its height and vertical place
                // may follow the length of the text. The panel above must match in its whole
                // rectangle.
                EXPECT_EQ(cards[word].x(), cards[0].x()) << "the card column moved at word " << word + 1;
                EXPECT_EQ(cards[word].width(), cards[0].width())
                    << "the card column changed width at word " << word + 1;
            }
            // Leave the page first, then destroy the window, then let pending events run, so that
            // the next size and theme start without this page.
            replaceAll(QStringLiteral("/start"));
            window.reset();
            settle();
        }
    }
}
