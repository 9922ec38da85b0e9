#include "design/handwriting_fonts.h"
#include "support/app_harness.h"
#include "support/run_task.h"
#include "utils/sp_service.h"
#include "widgets/handwriting/handwriting_display_widget.h"

#include <gtest/gtest.h>

#include <QVBoxLayout>

namespace {

class HandwritingDisplayTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        startServices();
    }
    void storeFont(const QString &family)
    {
        runTask(sp->setString(SimpleHandwritingWidget::fontPreference, family));
        testsupport::spinEvents(0);
    }
};

TEST_F(HandwritingDisplayTest, ShowsOnlyTextWithACyrillicLetterAndThenAllOfIt)
{
    const std::pair<const char *, bool> cases[] = {
        { "hello", false }, { "12345", false }, { "", false }, { "ё", true }, { "Ё!", true }, { "word ж 42", true },
        { "Привет", true }, { "\u0400", false }, // outside а–я, ё
    };
    for (const auto &[text, shown] : cases) {
        SCOPED_TRACE(text);
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        auto *view = new SimpleHandwritingWidget(QString::fromUtf8(text), 18);
        column->addWidget(view);
        EXPECT_EQ(SimpleHandwritingWidget::_isRerororText(QString::fromUtf8(text)), shown);
        EXPECT_EQ(view->isVisibleTo(&host), shown);
        if (!shown)
            EXPECT_EQ(view->maximumSize(), QSize(0, 0)) << "takes no space";
        else
            EXPECT_EQ(view->text(), QString::fromUtf8(text)) << "shown whole, Latin part included";
    }
}

TEST_F(HandwritingDisplayTest, TheFontComesFromThePreferenceAndTheColourFromTheTheme)
{
    SimpleHandwritingWidget unset(QStringLiteral("мир"), 20);
    EXPECT_EQ(unset.fontFamily(), QStringLiteral("MarckScript"));
    EXPECT_EQ(unset.font().family(), HandwritingFonts::family(QStringLiteral("MarckScript")));
    EXPECT_NEAR(unset.font().letterSpacing(), SimpleHandwritingWidget::letterSpacing, 0.01);
    EXPECT_EQ(unset.textColour(), QColor(0x2D3436));

    storeFont(QString());
    EXPECT_EQ(SimpleHandwritingWidget(QStringLiteral("мир"), 20).fontFamily(), QStringLiteral("MarckScript"));
    storeFont(QStringLiteral("GreatVibes"));
    SimpleHandwritingWidget vibes(QStringLiteral("мир"), 20);
    EXPECT_EQ(vibes.fontFamily(), QStringLiteral("GreatVibes"));
    EXPECT_EQ(vibes.font().family(), HandwritingFonts::family(QStringLiteral("GreatVibes")));
    EXPECT_EQ(unset.fontFamily(), QStringLiteral("MarckScript")) << "a view on screen keeps its font";

    setDark(true);
    EXPECT_EQ(SimpleHandwritingWidget(QStringLiteral("мир"), 20).textColour(), QColor(Qt::white));
    EXPECT_EQ(SimpleHandwritingWidget(QStringLiteral("мир"), 20, QColor(0x8B0000)).textColour(), QColor(0x8B0000));
    setDark(false);
    EXPECT_EQ(SimpleHandwritingWidget(QStringLiteral("мир"), 20, QColor(0x8B0000)).textColour(), QColor(0x8B0000));
}

} // namespace
