/*
 * Draws one level of each built-in provider as a page of labels and saves it as a picture, after
 * checking that the app font can show the marks the course needs. The levels come from a
 * QuestDataManager built under a fixed seed; each is laid out at two widths in light and dark,
 * grabbed to an image, tested for drawn pixels and written to the artefact folder.
 */
#include "design/app_font.h"
#include "modules/quest_learning/services/providers/built_in_quest_providers.h"
#include "modules/quest_learning/services/quest_data_manager.h"
#include "support/test_env.h"
#include "widgets/effects/effect_random.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace {

/// One level of each provider: its points with their examples and its first questions with their
/// options, as plain labels in the app's font (light or dark), at a given width.
std::unique_ptr<QWidget> shotPage(const QuestLevelModel &level, int width, bool dark)
{
    auto page = std::make_unique<QWidget>();
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, dark ? Qt::black : Qt::white);
    palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
    page->setPalette(palette);
    page->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(page.get());
    // The page owns each label through its parent, so the returned pointer frees them all. Plain
    // text keeps Qt from reading markup into course texts, and word wrap makes the height depend
    // on the width.
    auto add = [&](const QString &text, qreal size, int weight = QFont::Normal) {
        auto *label = new QLabel(text, page.get());
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFont(AppFont::font(size, weight));
        column->addWidget(label);
    };
    add(level.levelId + QStringLiteral(" ") + level.levelName, 20, QFont::Bold);
    for (const KnowledgePointModel &p : level.knowledgePoints) {
        add(p.title, 17, QFont::DemiBold);
        add(p.content, 15);
        for (const ExampleModel &e : p.examples)
            add(e.reroror + QStringLiteral("  —  ") + e.chinese, 15);
    }
    // mid() stops at the end of the list, so a level with fewer than three questions is fine.
    for (const QuestionModel &q : level.questions.mid(0, 3)) {
        add(q.question, 16, QFont::DemiBold);
        for (int i = 0; i < q.options.size(); ++i)
            add(QChar(u'A' + i) + QStringLiteral(". ") + q.options[i], 15);
    }
    page->setFixedWidth(width);
    // heightForWidth gives -1 when the layout has no height that depends on width; the size hint
    // then serves instead.
    page->setFixedHeight(page->heightForWidth(width) > 0 ? page->heightForWidth(width) : page->sizeHint().height());
    return page;
}

bool hasInk(const QImage &image, bool dark)
{
    // Alpha is masked off, so just the colour counts. Looking at every second pixel in both
    // directions reads about a quarter of the image at most.
    const QRgb background = dark ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
                return true;
        }
    }
    return false;
}

} // namespace

TEST(QuestLevelTextShotsTest, StressMarksSitOnTheirVowelsAndYoIsDrawnInTheAppFont)
{
    const QFont font = AppFont::font(16);
    const QFontMetrics metrics(font);
    // U+0301 is the combining acute accent, U+0451 the small ё and U+0401 the capital Ё.
    EXPECT_TRUE(metrics.inFontUcs4(0x0301));
    EXPECT_TRUE(metrics.inFontUcs4(0x0451));
    EXPECT_TRUE(metrics.inFontUcs4(0x0401));
    // A combining accent adds no advance: it is drawn over the vowel before it.
    EXPECT_EQ(
        metrics.horizontalAdvance(QStringLiteral("ма\u0301ма")), metrics.horizontalAdvance(QStringLiteral("мама")));

    // Set before the levels are built, so the order of the options, and with it the pictures,
    // repeats from run to run. It is cleared again right after, to keep the seed from reaching
    // other tests.
    EffectRandom::setTestSeed(5u);
    QuestDataManager manager(builtInQuestProviders);
    const QuestLevelList &levels = manager.getAllLevels();
    EffectRandom::setTestSeed(std::nullopt);
    // One level of each provider, by catalogue position.
    const struct {
        int pos;
        // Used in failure messages and picture names; the level itself is picked by position
        // alone.
        const char *name;
    } shots[] = { { 2, "intro_level_2" }, { 3, "alphabet_level_3" }, { 7, "basics_level_7" },
        { 14, "vocabulary_level_14" }, { 20, "conversation_level_20" }, { 34, "grammar_level_27" } };
    for (const auto &shot : shots) {
        ASSERT_LT(shot.pos, levels.size());
        for (int width : { 700, 1400 }) {
            for (bool dark : { false, true }) {
                const auto page = shotPage(*levels[shot.pos], width, dark);
                const QImage image = page->grab().toImage();
                // Holds at a device pixel ratio of 1, since a grabbed pixmap is measured in device
                // pixels.
                EXPECT_EQ(image.width(), width);
                EXPECT_TRUE(hasInk(image, dark)) << shot.name;
                // The first picture is named intro_level_2_700_light.png.
                const QString path = testenv::artefactDir(QStringLiteral("quest_learning")) + QLatin1Char('/')
                    + QStringLiteral("%1_%2_%3.png")
                          .arg(QLatin1String(shot.name))
                          .arg(width)
                          .arg(dark ? "dark" : "light");
                EXPECT_TRUE(testenv::savePng(image, path)) << path.toStdString();
            }
        }
    }
}
