#include "support/outside_text.h"
#include "support/run_task.h"
#include "widgets/learning/vocabulary_widget_kit.h"
#include "widgets/outside_text.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>

#include <gtest/gtest.h>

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

} // namespace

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
