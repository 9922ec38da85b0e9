#include "design_fixture.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_carry.h"
#include "global/services/font_size_service.h"
#include "widgets/glyph_icon.h"
#include "widgets/plain_ui.h"

#include <QLabel>

using testsupport::runTask;
using testsupport::spinEvents;

// A colour is carried to the same token of the other theme by the role its property gives it;
// the way it was written stays, and a colour of no pair, or of the other role, stays as it is.
TEST(ThemeCarryText, SheetColoursGoToTheSameTokenOfTheOtherTheme)
{
    const struct {
        const char *css;
        bool fromDark;
        const char *expected;
    } cases[] = {
        { "QLabel { color: #1e293b; background: #ffffff; }", false, "QLabel { color: #f8fafc; background: #1e293b; }" },
        { "QLabel { color: #f8fafc; background: #1e293b; }", true, "QLabel { color: #1e293b; background: #ffffff; }" },
        // The same value as text and as a fill is two tokens.
        { "color: #1e293b; background-color: #1e293b", true, "color: #1e293b; background-color: #ffffff" },
        { "border: 1px solid #e2e8f0; border-radius: 8px", false,
            "border: 1px solid rgba(255, 255, 255, 26); border-radius: 8px" },
        { "border-bottom: 1px solid #1affffff", true, "border-bottom: 1px solid #ffe2e8f0" },
        { "color: rgba(100,116,139,255)", false, "color: rgba(148,163,184,255)" },
        { "color: #64748B", false, "color: #94a3b8" },
        // Fixed colours, and tokens laid at an opacity of their own, stay.
        { "background: #6366f1; color: #ffffff", false, "background: #6366f1; color: #ffffff" },
        { "color: rgba(148,163,184,0.235)", true, "color: rgba(148,163,184,0.235)" },
        // A translucent white over a dark surface is a tint, not the dark theme's line.
        { "background: #33ffffff", true, "background: #33ffffff" },
        { "font-size: 14px; padding: 4px 8px", false, "font-size: 14px; padding: 4px 8px" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.css);
        EXPECT_EQ(ThemeCarry::carriedSheet(QString::fromUtf8(c.css), c.fromDark), QString::fromUtf8(c.expected));
    }
    // What fills a line a pixel thin is a line.
    EXPECT_EQ(ThemeCarry::carriedSheet(QStringLiteral("background: #1affffff;"), true, true),
        QStringLiteral("background: #ffe2e8f0;"));
}

class ThemeCarryTest : public DesignFixture { };

// Palette roles, style sheets and the kit's colour properties of a whole tree are carried, except
// under a widget that keeps its colours.
TEST_F(ThemeCarryTest, EveryColourATreeTookFromTheLightThemeGoesDark)
{
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette back = page.palette();
    back.setColor(QPalette::Window, DesignTokens::pageBackground(false));
    page.setPalette(back);
    auto *column = PlainUi::vbox(&page);
    auto *title = new QLabel(QStringLiteral("我的词书"));
    QPalette ink = title->palette();
    ink.setColor(QPalette::WindowText, DesignTokens::mainText(false));
    title->setPalette(ink);
    column->addWidget(title);
    RoundedPanel *card = PlainUi::panel(
        DesignTokens::cardColor(false), 12, QBoxLayout::LeftToRight, {}, 0, DesignTokens::divider(false), 1);
    auto *icon = new GlyphIcon(Icons::book, 20, DesignTokens::secondaryText(false));
    PlainUi::boxOf(card)->addWidget(icon);
    column->addWidget(card);
    auto *fixed = new QWidget;
    fixed->setStyleSheet(QStringLiteral("background: #ffffff;"));
    ThemeCarry::keepColours(fixed);
    auto *insideFixed = new QLabel(QStringLiteral("白底"), fixed);
    insideFixed->setStyleSheet(QStringLiteral("color: #1e293b;"));
    column->addWidget(fixed);

    ThemeCarry::carry(&page, false);

    EXPECT_EQ(page.palette().color(QPalette::Window).rgba(), DesignTokens::pageBackground(true).rgba());
    EXPECT_EQ(title->palette().color(QPalette::WindowText).rgba(), DesignTokens::mainText(true).rgba());
    EXPECT_EQ(card->fill().color().rgba(), DesignTokens::cardColor(true).rgba());
    EXPECT_EQ(card->border().rgba(), DesignTokens::divider(true).rgba());
    EXPECT_EQ(icon->colour().rgba(), DesignTokens::secondaryText(true).rgba());
    EXPECT_EQ(fixed->styleSheet(), QStringLiteral("background: #ffffff;"));
    EXPECT_EQ(insideFixed->styleSheet(), QStringLiteral("color: #1e293b;"));

    ThemeCarry::carry(&page, true);
    EXPECT_EQ(title->palette().color(QPalette::WindowText).rgba(), DesignTokens::mainText(false).rgba());
    EXPECT_EQ(card->fill().color().rgba(), DesignTokens::cardColor(false).rgba());
    EXPECT_EQ(card->border().rgba(), DesignTokens::divider(false).rgba());
}

// A sheet shown at a font step keeps its step when its colours are carried, and follows the next.
TEST_F(ThemeCarryTest, ACarriedSheetKeepsTheFontStep)
{
    auto *fonts = &fw::Container::instance().put<FontSizeService>(std::make_unique<FontSizeService>());
    spinEvents(0);
    runTask(fonts->setFontSizeValue(1.6));
    spinEvents(0);
    QWidget host;
    auto *label = new QLabel(QStringLiteral("共 12 个单词"), &host);
    label->setStyleSheet(QStringLiteral("QLabel { font-size: 15px; color: #64748b; }"));
    host.show();
    spinEvents(0);
    ASSERT_EQ(label->font().pixelSize(), 24);

    ThemeCarry::carry(&host, false);
    spinEvents(0);
    EXPECT_EQ(label->font().pixelSize(), 24);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), DesignTokens::secondaryText(true));

    runTask(fonts->setFontSizeValue(1.0));
    spinEvents(0);
    EXPECT_EQ(label->font().pixelSize(), 15);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), DesignTokens::secondaryText(true));
}

// A widget's own palette is carried under it, before the tokens: its white is its own card's.
TEST_F(ThemeCarryTest, APalettesOwnPairsWinUnderItsWidget)
{
    const QColor ownCard(0xFF2C2C2E);
    const QColor ownHeading(0xFF2C3E50);
    QWidget outside;
    outside.setStyleSheet(QStringLiteral("background: #ffffff;"));
    QWidget sheet;
    ThemeCarry::usePairs(&sheet,
        { { Qt::white, ownCard, ThemeCarry::Role::surface }, { ownHeading, Qt::white, ThemeCarry::Role::ink } });
    auto *card = new QWidget(&sheet);
    card->setStyleSheet(QStringLiteral("background: #ffffff;"));
    auto *title = new QLabel(QStringLiteral("词书建议"), &sheet);
    title->setStyleSheet(QStringLiteral("color: #ff2c3e50;"));

    ThemeCarry::carry(&outside, false);
    ThemeCarry::carry(&sheet, false);
    EXPECT_EQ(outside.styleSheet(), QStringLiteral("background: #1e293b;"));
    EXPECT_EQ(card->styleSheet(), QStringLiteral("background: #2c2c2e;"));
    EXPECT_EQ(title->styleSheet(), QStringLiteral("color: #ffffffff;"));
}
