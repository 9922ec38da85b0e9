#include "design/app_icon.h"
#include "modules/book_resources/widgets/book_resources_icons.h"

#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

namespace {

// The screens name these glyphs by code point: each must be the glyph its name shapes to in the
// Material font, or a card would show another icon than it means.
TEST(BookResourcesIcons, CodePointsAreTheGlyphsTheirNamesShapeTo)
{
    const QString family = AppIcon::family(IconFont::materialRound);
    ASSERT_FALSE(family.isEmpty());
    QFont font(family);
    font.setPixelSize(24);
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    for (const IconName &icon : BookResourcesIcons::all) {
        EXPECT_TRUE(Icons::find(icon.toString()).isNull()) << icon << " is in the app's table now: use that";
        QTextLayout layout(icon.toString(), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        ASSERT_EQ(runs.size(), 1) << icon;
        ASSERT_EQ(runs.front().glyphIndexes().size(), 1) << "no ligature for " << icon;
        const char32_t codePoint = icon.codePoint();
        EXPECT_EQ(
            runs.front().glyphIndexes().front(), raw.glyphIndexesForString(QString::fromUcs4(&codePoint, 1)).value(0))
            << icon;
    }
}

} // namespace
