#include "widgets/themed_window_fixture.h"

#include "design/contrast.h"
#include "widgets/toasts/toast_bar.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>

namespace {

class ToastBarLookTest : public ThemedWindowFixture {
protected:
    void SetUp() override
    {
        ThemedWindowFixture::SetUp();
        ToastBar::setAnimationsEnabled(false);
        atTearDown([] { ToastBar::setAnimationsEnabled(true); });
    }
};

// The bar as it lands on a page of one flat colour, with no blur to soften it: the worst a page
// can put beneath.
QColor fillOnPage(ToastBar &bar, const QColor &page)
{
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(page);
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Inside the bar's right padding, clear of icon and text.
    return image.pixelColor(bar.width() - 10, bar.height() / 2);
}

int channelGap(const QColor &a, const QColor &b)
{
    return std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()) });
}

TEST_F(ToastBarLookTest, EveryKindHidesThePageAndReadsInBothThemes)
{
    for (bool dark : { false, true }) {
        setDark(dark);
        for (ToastType type :
            { ToastType::success, ToastType::error, ToastType::warning, ToastType::info, ToastType::loading }) {
            SCOPED_TRACE((dark ? "dark " : "light ") + toastTypeName(type).toStdString());
            auto bar
                = std::make_unique<ToastBar>(QStringLiteral("提示"), QStringLiteral("请先阅读并同意"), type, 60000);
            bar->resize(bar->sizeHint());
            bar->show();
            testsupport::spinEvents(0);
            const QColor onBlack = fillOnPage(*bar, Qt::black);
            const QColor onWhite = fillOnPage(*bar, Qt::white);
            EXPECT_LE(channelGap(onBlack, onWhite), 20) << "the page beneath shows through the bar";
            for (const QColor &fill : { onBlack, onWhite })
                EXPECT_GE(Contrast::ratio(bar->textColour(), fill), Contrast::minimumText)
                    << "text " << bar->textColour().name().toStdString() << " on " << fill.name().toStdString();
            // The bar still wears its kind's colour in the text, not a plain grey.
            EXPECT_GT(channelGap(bar->textColour(), DesignTokens::mainText(dark)), 0);
        }
    }
}

} // namespace
