#include "design_fixture.h"

#include "design/app_font.h"
#include "design/scaled_css.h"
#include "global/services/font_size_service.h"
#include "support/layout_probe.h"
#include "widgets/outside_text.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using testsupport::runTask;
using testsupport::spinEvents;

TEST(ScaledCssText, PixelFontSizesScaleAndNothingElse)
{
    const struct {
        const char *css;
        qreal scale;
        const char *expected;
    } cases[] = {
        { "QPushButton { font-size: 15px; border-radius: 22px; padding: 8px 28px; }", 1.6,
            "QPushButton { font-size: 24px; border-radius: 22px; padding: 8px 28px; }" },
        { "font-size:13px;font-weight:600", 0.75, "font-size:10px;font-weight:600" },
        { "QLabel { font: bold 15px; }", 2.0, "QLabel { font: bold 30px; }" },
        { "<span style=\"font-size:22px; font-weight:800\">7</span><span style=\"font-size:13px\">天</span>", 1.6,
            "<span style=\"font-size:35px; font-weight:800\">7</span><span style=\"font-size:21px\">天</span>" },
        { "font-size: 10.5px", 2.0, "font-size: 21px" },
        { "font-size: 15pt; border-radius: 22px", 1.6, "font-size: 15pt; border-radius: 22px" },
        { "font-weight: bold; margin: 4px", 1.6, "font-weight: bold; margin: 4px" },
        { "font-size: 1px", 0.5, "font-size: 1px" },
        { "font-size: 15px", 1.0, "font-size: 15px" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.css);
        EXPECT_EQ(ScaledCss::scaled(QString::fromUtf8(c.css), c.scale), QString::fromUtf8(c.expected));
    }
}

class ScaledCssTest : public DesignFixture {
protected:
    void SetUp() override
    {
        DesignFixture::SetUp();
        fonts = &fw::Container::instance().put<FontSizeService>(std::make_unique<FontSizeService>());
        spinEvents(0);
    }
    void setScale(qreal scale)
    {
        runTask(fonts->setFontSizeValue(scale));
        spinEvents(0);
    }
    FontSizeService *fonts = nullptr;
};

// A widget built the way the kit does not know of (a sheet or markup with a literal pixel size)
// shows the size times the scale when built at a step, and follows a later step while it shows.
TEST_F(ScaledCssTest, SheetsAndMarkupWithPixelSizesFollowTheFontStep)
{
    for (qreal builtAt : { 1.0, 1.6 }) {
        SCOPED_TRACE(builtAt);
        setScale(builtAt);
        QWidget host;
        auto *button = new QPushButton(QStringLiteral("重试"), &host);
        button->setStyleSheet(QStringLiteral("QPushButton { font-size: 15px; border-radius: 10px; }"));
        auto *figure = new QLabel(&host);
        OutsideText::useAppMarkup(figure); // the app's own markup, as a label that writes it says
        figure->setTextFormat(Qt::RichText);
        figure->setText(QStringLiteral("<span style=\"font-size:22px\">7</span>"));
        host.show();
        spinEvents(0);
        EXPECT_EQ(button->font().pixelSize(), qRound(15 * builtAt));
        EXPECT_TRUE(figure->text().contains(QStringLiteral("font-size:%1px").arg(qRound(22 * builtAt))))
            << figure->text().toStdString();

        for (qreal step : { 0.75, 1.6, 1.0 }) {
            SCOPED_TRACE(step);
            setScale(step);
            EXPECT_EQ(button->font().pixelSize(), qRound(15 * step));
            EXPECT_TRUE(figure->text().contains(QStringLiteral("font-size:%1px").arg(qRound(22 * step))))
                << figure->text().toStdString();
        }

        // A sheet written again while it shows is read afresh, at the scale in use.
        setScale(1.6);
        button->setStyleSheet(QStringLiteral("QPushButton { font-size: 10px; }"));
        spinEvents(0);
        EXPECT_EQ(button->font().pixelSize(), 16);
        EXPECT_EQ(button->styleSheet(), QStringLiteral("QPushButton { font-size: 16px; }"));
    }
    setScale(1.0);
}

// Markup the app sets on a label already on screen (a figure that arrives after the first frame)
// shows at the scale in use at once, in a layout and on its own; in a layout the label is never
// painted at the height of the unscaled text.
TEST_F(ScaledCssTest, MarkupSetWhileALabelShowsIsScaledAtOnce)
{
    setScale(1.6);
    const QString markup = QStringLiteral("<span style=\"font-size:30px\">7</span>");
    for (const bool inLayout : { true, false }) {
        SCOPED_TRACE(inLayout ? "in a layout" : "on its own");
        QWidget host;
        auto *label = new QLabel(QStringLiteral("加载中"));
        std::unique_ptr<QLabel> alone;
        if (inLayout) {
            auto *layout = new QVBoxLayout(&host);
            layout->setSizeConstraint(QLayout::SetFixedSize);
            layout->addWidget(label);
            host.show();
        } else {
            alone.reset(label);
            label->show();
        }
        spinEvents(0);
        OutsideText::useAppMarkup(label);
        spinEvents(0);
        testsupport::PaintedHeights painted(label);
        label->setText(markup);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !painted.heights.empty(); }));
        spinEvents(0);
        EXPECT_TRUE(label->text().contains(QStringLiteral("font-size:48px"))) << label->text().toStdString();
        if (inLayout)
            for (const int height : painted.heights)
                EXPECT_EQ(height, label->sizeHint().height());
    }
    setScale(1.0);
}

// Outside text that reads like the app's markup with a pixel size shows as typed at every step,
// however its label is built (the default format, or switched to markup by mistake while shown).
TEST_F(ScaledCssTest, OutsideTextThatReadsLikeMarkupIsNeverRewritten)
{
    const QString typed = QStringLiteral("<span style=\"font-size:22px\">x</span>");
    const struct {
        const char *how;
        std::function<void(QLabel *)> later;
    } builds[] = {
        { "in Qt's default format", {} },
        { "switched to rich text while shown", [](QLabel *label) { label->setTextFormat(Qt::RichText); } },
        { "switched to Qt's guess while shown", [](QLabel *label) { label->setTextFormat(Qt::AutoText); } },
    };
    for (const auto &build : builds) {
        SCOPED_TRACE(build.how);
        setScale(1.6);
        QWidget host;
        auto *label = new QLabel(typed);
        (new QVBoxLayout(&host))->addWidget(label);
        host.show();
        spinEvents(0);
        if (build.later) {
            build.later(label);
            spinEvents(0);
        }
        EXPECT_EQ(label->text().toStdString(), typed.toStdString());
        setScale(1.0);
        setScale(1.6);
        EXPECT_EQ(label->text().toStdString(), typed.toStdString());
    }
    setScale(1.0);
}

// Outside text shown as typed is never rewritten, even where it reads like a sheet.
TEST_F(ScaledCssTest, PlainTextIsLeftAsTyped)
{
    setScale(1.6);
    const QString typed = QStringLiteral("<span style=\"font-size:22px\">x</span>");
    QLabel label;
    label.setTextFormat(Qt::PlainText);
    label.setText(typed);
    label.show();
    spinEvents(0);
    setScale(1.0);
    EXPECT_EQ(label.text(), typed);
}
