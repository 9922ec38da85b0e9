#include "design_fixture.h"

#include "design/design_tokens.h"
#include "design/theme_watch.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using testsupport::spinEvents;

class ThemeWatchTest : public DesignFixture {
protected:
    void SetUp() override
    {
        DesignFixture::SetUp();
        startTheme();
        setDark(false);
    }

    // Asks the widget for its foreground role because roles differ: the last test matches a label
    // against WindowText and a line edit against Text.
    static QRgb ink(const QWidget *w) { return w->palette().color(w->foregroundRole()).rgba(); }
};

// Colours built from the text tokens follow a switch both ways; any other colour stays fixed.
TEST_F(ThemeWatchTest, TextTokenColoursFollowASwitchAndOthersStay)
{
    struct Case {
        const char *name;
        QColor (*light)();
        QColor (*dark)();
    };
    const QList<Case> cases{
        { "main text", [] { return DesignTokens::mainText(false); }, [] { return DesignTokens::mainText(true); } },
        { "secondary text", [] { return DesignTokens::secondaryText(false); },
            [] { return DesignTokens::secondaryText(true); } },
        { "a fixed red", [] { return QColor(0xE5, 0x39, 0x35); }, [] { return QColor(0xE5, 0x39, 0x35); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setDark(false);
        QLabel label(QStringLiteral("x"));
        // Only the light value is handed over, so the dark value expected below has to be found by
        // textColourOf from that colour alone.
        ThemeWatch::followColour(&label, QPalette::WindowText, ThemeWatch::textColourOf(c.light()));
        EXPECT_EQ(ink(&label), c.light().rgba());
        setDark(true);
        EXPECT_EQ(ink(&label), c.dark().rgba());
        setDark(false);
        EXPECT_EQ(ink(&label), c.light().rgba());
    }
}

// Styling a property again replaces the earlier styling: the last colour wins after a switch, and
// no listener is left behind for each call.
TEST_F(ThemeWatchTest, StylingAgainReplacesTheEarlierStyling)
{
    QLabel label(QStringLiteral("x"));
    for (int i = 0; i < 5; ++i)
        ThemeWatch::followColour(&label, QPalette::WindowText, &DesignTokens::mainText);
    ThemeWatch::followColour(&label, QPalette::WindowText, &DesignTokens::secondaryText);
    for (int i = 0; i < 5; ++i)
        ThemeWatch::followStyleSheet(&label,
            [](bool dark) { return QStringLiteral("background: %1;").arg(DesignTokens::cardColor(dark).name()); });
    setDark(true);
    EXPECT_EQ(ink(&label), DesignTokens::secondaryText(true).rgba());
    EXPECT_EQ(label.styleSheet(), QStringLiteral("background: %1;").arg(DesignTokens::cardColor(true).name()));
    // Six colour calls and five sheet calls were made above, yet two direct children remain: one
    // for WindowText and one for the sheet.
    EXPECT_EQ(label.findChildren<QObject *>(Qt::FindDirectChildrenOnly).size(), 2)
        << "one listener per styled property";
}

// A widget styled by a style sheet takes the new app palette after a switch, like one without.
TEST_F(ThemeWatchTest, StyleSheetWidgetsTakeTheNewAppPalette)
{
    QWidget host;
    // No widget here is named box, so the rule draws nothing; the sheet is there because its
    // presence alone puts the host and its children under style sheet styling.
    host.setStyleSheet(QStringLiteral("QWidget#box { border: 1px solid gray; }"));
    auto *column = new QVBoxLayout(&host);
    auto *label = new QLabel(QStringLiteral("标题"));
    auto *field = new QLineEdit;
    column->addWidget(label);
    column->addWidget(field);
    host.show();
    spinEvents(0);
    setDark(true);
    spinEvents(0);
    EXPECT_EQ(ink(label), QApplication::palette().color(QPalette::WindowText).rgba());
    EXPECT_EQ(ink(field), QApplication::palette().color(QPalette::Text).rgba());
    EXPECT_EQ(field->palette().color(QPalette::Base).rgba(), QApplication::palette().color(QPalette::Base).rgba());
}

// A sheet other code writes over a followed one is that code's: a switch carries its colours and
// keeps the rest, where the watch would lay its own sheet back. A followed sheet that only the
// font step rewrote is still the watch's.
TEST_F(ThemeWatchTest, ASheetWrittenOverAFollowedOneIsCarriedNotReset)
{
    auto *fonts = &fw::Container::instance().put<FontSizeService>(std::make_unique<FontSizeService>());
    spinEvents(0);
    testsupport::runTask(fonts->setFontSizeValue(1.6));
    spinEvents(0);
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    const auto colourOnly = [](bool dark) {
        return QStringLiteral("color: %1; background: transparent;").arg(DesignTokens::secondaryText(dark).name());
    };
    auto *tag = new QLabel(QStringLiteral("已关闭"));
    ThemeWatch::followStyleSheet(tag, colourOnly);
    tag->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %2; border-radius: 6px;")
                           .arg(DesignTokens::secondaryText(false).name(), DesignTokens::divider(false).name()));
    auto *scaled = new QLabel(QStringLiteral("共 12 个单词"));
    ThemeWatch::followStyleSheet(scaled, [](bool dark) {
        return QStringLiteral("font-size: 15px; color: %1;").arg(DesignTokens::mainText(dark).name());
    });
    column->addWidget(tag);
    column->addWidget(scaled);
    host.show();
    spinEvents(0);
    ASSERT_EQ(scaled->font().pixelSize(), 24);

    setDark(true);
    spinEvents(0);
    EXPECT_TRUE(tag->styleSheet().contains(QLatin1String("border: 1px solid"))) << tag->styleSheet().toStdString();
    EXPECT_EQ(ink(tag), DesignTokens::secondaryText(true).rgba());
    EXPECT_EQ(ink(scaled), DesignTokens::mainText(true).rgba());
    EXPECT_EQ(scaled->font().pixelSize(), 24);
    EXPECT_TRUE(ThemeWatch::followsStyleSheet(scaled));
    EXPECT_FALSE(ThemeWatch::followsStyleSheet(tag));

    setDark(false);
    spinEvents(0);
    EXPECT_TRUE(tag->styleSheet().contains(QLatin1String("border: 1px solid")));
    EXPECT_EQ(ink(tag), DesignTokens::secondaryText(false).rgba());
    EXPECT_EQ(ink(scaled), DesignTokens::mainText(false).rgba());
}
