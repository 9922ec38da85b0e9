#include "support/layout_probe.h"
#include "support/outside_text.h"
#include "support/run_task.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/outside_text.h"
#include "widgets/styled_label.h"
#include "widgets/toasts/app_snackbar.h"
#include "widgets/wrap_label.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

/// What Qt's tooltip makes of `tip`: its text as read, and whether it holds a picture.
struct ReadTip {
    QString text;
    bool hasImage = false;
};

ReadTip readAsQtDoes(const QString &tip)
{
    QTextDocument doc;
    if (Qt::mightBeRichText(tip))
        doc.setHtml(tip);
    else
        doc.setPlainText(tip);
    ReadTip out{ doc.toPlainText(), false };
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                out.hasImage = true;
    return out;
}

/// Pixels of the outside image file that `widget` paints.
int picturePixels(QWidget *widget)
{
    const QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int pixels = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            pixels += shot.pixel(x, y) == testsupport::OutsideMarkup::imageColour.rgb();
    return pixels;
}

/// A page that shows `text` the way one of the app's places builds its label; `later` runs once
/// the page is on screen (text that arrives after the first frame, rows added to a shown sheet).
struct BuiltLikeAPlace {
    const char *place;
    std::function<void(QVBoxLayout *, const QString &)> build;
    std::function<void(QVBoxLayout *, const QString &)> later;
};

const std::vector<BuiltLikeAPlace> &placesThatShowOutsideText()
{
    static const std::vector<BuiltLikeAPlace> places{
        { "a bare label put into a layout (the stages' translation and explanation, the matching rows)",
            [](QVBoxLayout *page, const QString &text) { page->addWidget(new QLabel(text)); }, {} },
        { "a label made with its parent (the matching rows, the e-mail of profile edit)",
            [](QVBoxLayout *page, const QString &text) { page->addWidget(new QLabel(text, page->parentWidget())); },
            {} },
        { "a word-wrapped label with its own palette (the word detail stage, feedback progress)",
            [](QVBoxLayout *page, const QString &text) {
                auto *label = new QLabel(text);
                label->setWordWrap(true);
                QPalette palette = label->palette();
                palette.setColor(QPalette::WindowText, Qt::darkGray);
                label->setPalette(palette);
                page->addWidget(label);
            },
            {} },
        { "a label whose text comes after the first frame (feedback status, the copy dialog's value)",
            [](QVBoxLayout *page, const QString &) { page->addWidget(new QLabel(QStringLiteral("加载中"))); },
            [](QVBoxLayout *page, const QString &text) {
                for (QLabel *label : page->parentWidget()->findChildren<QLabel *>())
                    label->setText(text);
            } },
        { "a label switched to rich text after it was shown",
            [](QVBoxLayout *page, const QString &text) { page->addWidget(new QLabel(text)); },
            [](QVBoxLayout *page, const QString &) {
                for (QLabel *label : page->parentWidget()->findChildren<QLabel *>())
                    label->setTextFormat(Qt::RichText);
            } },
        { "a label switched back to Qt's guess after it was shown, then given the text",
            [](QVBoxLayout *page, const QString &) { page->addWidget(new QLabel(QStringLiteral("加载中"))); },
            [](QVBoxLayout *page, const QString &text) {
                for (QLabel *label : page->parentWidget()->findChildren<QLabel *>()) {
                    label->setTextFormat(Qt::AutoText);
                    label->setText(text);
                }
            } },
        { "a label added to a sheet already on screen (the gender sheet's category headings)", {},
            [](QVBoxLayout *page, const QString &text) { page->addWidget(new QLabel(text)); } },
        { "the kit's styled label",
            [](QVBoxLayout *page, const QString &text) { page->addWidget(styledLabel(text, 14, true, Qt::black)); },
            {} },
        { "the kit's vocabulary label",
            [](QVBoxLayout *page, const QString &text) {
                page->addWidget(vocabularyLabel(text, 14, Qt::black, QFont::DemiBold));
            },
            {} },
        { "the kit's wrapping label",
            [](QVBoxLayout *page, const QString &text) { page->addWidget(new WrapLabel(text)); }, {} },
        { "the snackbar's title and message (the check-in and invitation refusals)",
            [](QVBoxLayout *page, const QString &text) {
                SnackbarOptions options;
                options.title = text;
                options.message = text;
                options.colour = Qt::darkRed;
                page->addWidget(new AppSnackbar(options));
            },
            {} },
    };
    return places;
}

} // namespace

// However a place builds its label, and whenever the text arrives, a server's "<b>x</b><img …>"
// shows as typed in every label of the process and the local picture is never drawn.
TEST(OutsideTextTest, EveryLabelShowsOutsideTextAsTyped)
{
    // No install here: the test process is wired at start like the app (AppStartup::installHooks).
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const testsupport::OutsideMarkup markup(folder.path());
    const QString text = markup.bold() + markup.image();
    for (const BuiltLikeAPlace &place : placesThatShowOutsideText()) {
        SCOPED_TRACE(place.place);
        auto page = std::make_unique<QWidget>();
        page->resize(360, 240);
        auto *layout = new QVBoxLayout(page.get());
        if (place.build)
            place.build(layout, text);
        page->show();
        testsupport::spinEvents(0);
        if (place.later) {
            place.later(layout, text);
            testsupport::spinEvents(0);
        }
        int shown = 0;
        for (QLabel *label : page->findChildren<QLabel *>()) {
            if (!label->text().contains(markup.bold()))
                continue;
            ++shown;
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->metaObject()->className();
        }
        EXPECT_GT(shown, 0) << "no label shows the text";
        EXPECT_EQ(picturePixels(page.get()), 0) << "a label drew the local picture";
    }
}

// A label switched to markup while it shows, on its own (a window, no layout to ask for room)
// or in a layout, still paints its text as typed; in a layout it is never laid out as markup
// (which measures the markup and loads its picture).
TEST(OutsideTextTest, ALabelSwitchedToMarkupWhileItShowsIsNeverLaidOutAsMarkup)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const testsupport::OutsideMarkup markup(folder.path());
    const QString text = markup.bold() + markup.image();
    for (const bool inLayout : { false, true }) {
        for (const Qt::TextFormat format : { Qt::RichText, Qt::AutoText }) {
            SCOPED_TRACE(testing::Message() << (inLayout ? "in a layout" : "on its own") << ", format " << format);
            QWidget host;
            auto *label = new QLabel(text);
            std::unique_ptr<QLabel> alone;
            if (inLayout) {
                auto *layout = new QVBoxLayout(&host);
                layout->setSizeConstraint(QLayout::SetFixedSize);
                layout->addWidget(label);
                host.show();
            } else {
                alone.reset(label);
                label->resize(360, 120);
                label->show();
            }
            testsupport::spinEvents(0);
            testsupport::PaintedHeights painted(label);
            label->setTextFormat(format);
            ASSERT_TRUE(testsupport::waitUntil([&] { return !painted.heights.empty(); }));
            testsupport::spinEvents(0);
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            EXPECT_EQ(picturePixels(label), 0) << "the label drew the local picture";
            if (inLayout)
                for (const int height : painted.heights)
                    EXPECT_EQ(height, label->sizeHint().height()) << "laid out as markup";
        }
    }
}

// A tooltip set straight on a widget, not through the helper, still reads as typed; one that
// came through the helper is not escaped twice.
TEST(OutsideTextTest, EveryToolTipReadsAsTyped)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const testsupport::OutsideMarkup markup(folder.path());
    const QString title = markup.bold() + markup.image();
    QWidget straight;
    straight.setToolTip(title);
    const ReadTip read = readAsQtDoes(straight.toolTip());
    EXPECT_EQ(read.text, title);
    EXPECT_FALSE(read.hasImage);
    QWidget helped;
    OutsideText::setToolTip(&helped, title);
    EXPECT_EQ(helped.toolTip(), OutsideText::toolTip(title));
    EXPECT_EQ(readAsQtDoes(helped.toolTip()).text, title);
    // Plain text is left as it was.
    QWidget plain;
    plain.setToolTip(QStringLiteral("复制"));
    EXPECT_EQ(plain.toolTip(), QStringLiteral("复制"));
}

// Markup the app writes itself, and says so, keeps rendering: the bold tag is not shown as text.
TEST(OutsideTextTest, TheAppsOwnMarkupStillRenders)
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *figure = new QLabel(QStringLiteral("<b>12</b> 词"));
    OutsideText::useAppMarkup(figure);
    layout->addWidget(figure);
    auto *link = new QLabel;
    layout->addWidget(link);
    page.show();
    testsupport::spinEvents(0);
    // Marked after it was polished: still the app's markup.
    OutsideText::useAppMarkup(link);
    link->setText(QStringLiteral("<a href=\"reset\">恢复默认设置</a>"));
    EXPECT_EQ(figure->textFormat(), Qt::RichText);
    EXPECT_EQ(link->textFormat(), Qt::RichText);
    QTextDocument doc;
    doc.setHtml(figure->text());
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("12 词"));
}

// A tooltip reads as typed: markup in outside text stays characters, plain text stays as it was.
TEST(OutsideTextTest, ToolTipsReadAsTyped)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const testsupport::OutsideMarkup markup(folder.path());
    const QStringList texts{ markup.bold(), markup.image(), markup.bold() + markup.image(),
        QStringLiteral("<!DOCTYPE html><p>x</p>"), QStringLiteral("Война и мир"), QStringLiteral("a < b & c > d"),
        QStringLiteral("<i>第一行</i>\n第二行"), QString() };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const ReadTip read = readAsQtDoes(OutsideText::toolTip(text));
        EXPECT_EQ(read.text, text);
        EXPECT_FALSE(read.hasImage);
    }
    // Text that does not look like markup is handed on unchanged.
    EXPECT_EQ(OutsideText::toolTip(QStringLiteral("Война и мир")), QStringLiteral("Война и мир"));
}

// Qt's own tooltip, shown for a widget whose tooltip came through the helper, writes the tags
// as characters and never draws the local picture.
TEST(OutsideTextTest, TheShownToolTipDrawsNoLocalFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const testsupport::OutsideMarkup markup(folder.path());
    QWidget owner;
    owner.resize(200, 100);
    owner.show();
    const QString title = markup.bold() + markup.image();
    OutsideText::setToolTip(&owner, title);
    QToolTip::showText(owner.mapToGlobal(QPoint(10, 10)), owner.toolTip(), &owner);
    QLabel *tip = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                tip = qobject_cast<QLabel *>(w);
        return tip != nullptr;
    }));
    EXPECT_EQ(readAsQtDoes(tip->text()).text, title) << tip->text().toStdString();
    const QImage shot = tip->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int imagePixels = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            imagePixels += shot.pixel(x, y) == testsupport::OutsideMarkup::imageColour.rgb();
    EXPECT_EQ(imagePixels, 0) << "the tooltip drew the local picture";
    QToolTip::hideText();
}

// The kit's elided label keeps the whole text in its tooltip: a long server title with markup
// reads there as typed.
TEST(OutsideTextTest, TheElidedLabelsToolTipReadsAsTyped)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const testsupport::OutsideMarkup markup(folder.path());
    for (const QString &title : { markup.bold(), markup.image(), markup.bold() + QString(80, QLatin1Char('x')) }) {
        SCOPED_TRACE(title.toStdString());
        VocabularyElidedLabel label(title, 1);
        const ReadTip read = readAsQtDoes(label.toolTip());
        EXPECT_EQ(read.text, title);
        EXPECT_FALSE(read.hasImage);
    }
}
