/*
 * Renders theme colours, shadows and the built-in backgrounds offscreen, saves the results as PNG
 * files to look at, and checks them in code. The first test brings the theme service to light and
 * then dark mode, grabs a page painted from the design tokens, and compares sampled pixels with
 * those same tokens. The second selects each built-in background through the theme service and
 * lays the decoded images out on one contact sheet.
 */
#include "design_fixture.h"

#include "design/design_tokens.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace {

// A page of colour swatches and shadowed cards, painted from the tokens only.
class SwatchPage : public QWidget {
public:
    // The fixed size leaves room around the cards for their shadows: the last card ends at x = 675
    // of 720, and the row ends at y = 360 of 420.
    explicit SwatchPage(bool dark) : m_dark(dark) { resize(720, 420); }

    static constexpr qreal cardTop = 250;
    static constexpr qreal cardHeight = 110;
    // Used by both the painting and the test's sample points, so moving the cards moves the
    // samples with them. A step of 165 with a width of 140 leaves gaps of 25.
    static QRectF cardRect(int i) { return QRectF(40 + i * 165, cardTop, 140, cardHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), DesignTokens::pageBackground(m_dark));

        QFont title(QStringLiteral("Noto Sans CJK SC"));
        title.setPixelSize(22);
        title.setWeight(QFont::Bold);
        p.setFont(title);
        p.setPen(DesignTokens::mainText(m_dark));
        p.drawText(QPointF(40, 48), m_dark ? QStringLiteral("主题色板 · 深色") : QStringLiteral("主题色板 · 浅色"));

        QFont small(QStringLiteral("Noto Sans CJK SC"));
        small.setPixelSize(13);
        p.setFont(small);
        const std::pair<QColor, QString> swatches[] = {{DesignTokens::primary(), QStringLiteral("主色")},
                                                       {DesignTokens::secondary(), QStringLiteral("辅色")},
                                                       {DesignTokens::tertiary(), QStringLiteral("第三色")}};
        // The first swatch spans x 40 to 130 and y 70 to 130. The test samples its centre as the
        // literal point (85, 100), so change both together.
        for (int i = 0; i < 3; ++i) {
            const QRectF r(40 + i * 110, 70, 90, 60);
            // Set again on each pass, because the caption below leaves a text pen that would
            // outline the next swatch.
            p.setPen(Qt::NoPen);
            p.setBrush(swatches[i].first);
            p.drawRoundedRect(r, 14, 14);
            p.setPen(DesignTokens::secondaryText(m_dark));
            p.drawText(QRectF(r.left(), r.bottom() + 4, r.width(), 20), Qt::AlignHCenter, swatches[i].second);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(DesignTokens::primaryGradient());
        p.drawRoundedRect(QRectF(380, 70, 300, 60), 16, 16);
        p.setPen(Qt::white);
        p.drawText(QRectF(380, 70, 300, 60), Qt::AlignCenter, QStringLiteral("主色渐变"));

        const QString names[] = {QStringLiteral("轻"), QStringLiteral("标准"), QStringLiteral("强调"),
                                 QStringLiteral("深")};
        const BoxShadowType types[] = {BoxShadowType::light, BoxShadowType::standard, BoxShadowType::emphasis,
                                       BoxShadowType::deep};
        for (int i = 0; i < 4; ++i) {
            const QRectF r = cardRect(i);
            // The shadow goes down before the card, so the card's fill and border lie on top of
            // it.
            BoxShadowPainter::paint(p, r, 24, DesignTokens::getDynamicShadow(m_dark, types[i]));
            p.setPen(QPen(DesignTokens::cardBorder(m_dark), 1));
            p.setBrush(DesignTokens::cardColor(m_dark));
            p.drawRoundedRect(r, 24, 24);
            p.setPen(DesignTokens::mainText(m_dark));
            p.drawText(r, Qt::AlignCenter, names[i]);
        }
    }

private:
    bool m_dark;
};

// Reduces a colour to one grey level, so that darker and lighter can be compared as integers.
int luminance(QColor c)
{
    return qGray(c.rgb());
}

using SwatchRender = DesignFixture;

TEST_F(SwatchRender, LightAndDarkPagesShowTokensAndGradedShadows)
{
    ThemeService &theme = startTheme();
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Toggles only when the mode differs, so the loop works whichever mode the service starts
        // in.
        if (theme.isDarkMode() != dark)
            theme.toggleTheme();
        SwatchPage page(dark);
        const QImage image = page.grab().toImage();
        const QString file = testenv::artefactDir("design") + (dark ? "/swatches_dark.png" : "/swatches_light.png");
        // The picture is written before the pixel checks, so it is there to look at when one of
        // them fails.
        ASSERT_TRUE(testenv::savePng(image, file));

        const qreal dpr = image.devicePixelRatio();
        // Takes page coordinates and scales them to the grabbed image, whose pixels are device
        // pixels. At a ratio of 2, (85, 100) reads pixel (170, 200).
        auto px = [&](qreal x, qreal y) { return image.pixelColor(int(x * dpr), int(y * dpr)); };
        EXPECT_EQ(px(5, 5), DesignTokens::pageBackground(dark));
        EXPECT_EQ(px(85, 100), DesignTokens::primary());
        // Ten pixels below the top edge is inside the fill, clear of both the border and the name
        // centred in the card.
        EXPECT_EQ(px(SwatchPage::cardRect(0).center().x(), SwatchPage::cardRect(0).top() + 10),
                  DesignTokens::cardColor(dark));

        // Below each card the shadow shows: the black grades darken the page, the deeper ones
        // further out; the emphasis grade tints it with the primary colour.
        const int background = luminance(DesignTokens::pageBackground(dark));
        // Starts at the page's own level, so the first black grade may not be lighter than the
        // page, and the next may not be lighter than the first.
        int previousFar = background;
        for (int i = 0; i < 4; ++i) {
            const QRectF r = SwatchPage::cardRect(i);
            // Two pixels below the card clears its border, which is one pixel wide and centred on
            // the edge.
            const QColor nearColour = px(r.center().x(), r.bottom() + 2);
            // The tinted grade is judged by hue: blue must exceed red, and the colour must differ
            // from the page. Its brightness is not compared.
            if (i == 2) {
                EXPECT_GT(nearColour.blue(), nearColour.red()) << "card 2";
                EXPECT_NE(nearColour, DesignTokens::pageBackground(dark));
            } else {
                EXPECT_LT(luminance(nearColour), background) << "card " << i;
            }
            if (i == 1 || i == 3) { // the black grades; each reaches further than the one before
                const int far = luminance(px(r.center().x(), r.bottom() + 10));
                // Equal levels pass here, since a faint shadow may no longer change the rounded
                // grey ten pixels out.
                EXPECT_LE(far, previousFar) << "card " << i;
                previousFar = far;
            }
        }
        // Nothing shadows the area above the cards.
        EXPECT_EQ(px(SwatchPage::cardRect(3).center().x(), SwatchPage::cardTop - 24), DesignTokens::pageBackground(dark));
    }
}

} // namespace

namespace {

using BuiltInBackgrounds = DesignFixture;

TEST_F(BuiltInBackgrounds, EveryBuiltInImageDecodes)
{
    ThemeService &theme = startTheme();
    const QList<BackgroundImageInfo> images = ThemeService::availableBackgroundImages();
    // The sheet below has exactly four cells, so another image needs a larger sheet as well as a
    // new count.
    ASSERT_EQ(images.size(), 4);
    // Two columns of 320 and two rows of 204, each row being a 180 high picture with a 24 high
    // caption, which makes 640 x 408.
    QImage sheet(2 * 320, 2 * 180 + 2 * 24, QImage::Format_RGB32);
    sheet.fill(DesignTokens::pageBackground(false));
    QPainter p(&sheet);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(14);
    p.setFont(font);
    for (int i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(images[i].id.toStdString());
        // Selecting comes first, because the pixmap read next is the one the service holds for the
        // current choice.
        theme.setAssetBackgroundImage(images[i].assetPath);
        const QPixmap shown = theme.backgroundImage();
        ASSERT_FALSE(shown.isNull());
        EXPECT_GE(shown.width(), 1280);
        // Fills the sheet row by row: image 3 goes to column 1, row 1, at (320, 204). The pixmap
        // is stretched to the cell whatever its proportions.
        const QRect cell((i % 2) * 320, (i / 2) * 204, 320, 180);
        p.drawPixmap(cell, shown);
        p.setPen(DesignTokens::mainText(false));
        p.drawText(QRect(cell.left(), cell.bottom(), 320, 24), Qt::AlignCenter, images[i].title);
    }
    // Painting has to end before the sheet is saved, as the painter is still active on it until
    // then.
    p.end();
    EXPECT_TRUE(testenv::savePng(sheet, testenv::artefactDir("design") + "/backgrounds.png"));
}

} // namespace
