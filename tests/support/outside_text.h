#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace testsupport {

/// Texts a server or another user could send: a bold tag, and an image tag naming a local file
/// of one odd colour that no page paints (its pixels show that the label loaded the file).
struct OutsideMarkup {
    static inline const QColor imageColour{ 0x13, 0xF7, 0xA9 };

    explicit OutsideMarkup(const QString &folder)
    {
        QDir().mkpath(folder);
        imagePath = QDir(folder).filePath(QStringLiteral("outside.png"));
        QImage image(48, 48, QImage::Format_RGB32);
        image.fill(imageColour);
        image.save(imagePath);
        image_ = QStringLiteral("<img src=\"file://%1\" width=48 height=48>").arg(imagePath);
    }

    QString bold() const { return QStringLiteral("<b>x</b>"); }
    QString image() const { return image_; }
    QStringList both() const { return { bold(), image() }; }

    QString imagePath;

private:
    QString image_;
};

/// Whether `label` shows `typed` as typed: plain text, the tags among its characters, and not one
/// pixel of the image file when painted.
inline ::testing::AssertionResult showsAsTyped(QLabel *label, const QString &typed)
{
    if (!label)
        return ::testing::AssertionFailure() << "no label";
    if (!label->text().contains(typed))
        return ::testing::AssertionFailure() << "the label reads " << label->text().toStdString();
    if (label->textFormat() != Qt::PlainText)
        return ::testing::AssertionFailure()
            << "the label reads its text as markup (format " << int(label->textFormat()) << ")";
    label->resize(label->sizeHint().expandedTo(QSize(64, 64)));
    const QImage shot = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb image = OutsideMarkup::imageColour.rgb();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == image)
                return ::testing::AssertionFailure() << "the label painted the image file at " << x << "," << y;
    return ::testing::AssertionSuccess();
}

} // namespace testsupport
