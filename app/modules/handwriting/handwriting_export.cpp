/*
 * Renders a widget to a PNG in the temporary folder, hands the file to the share sheet and clears
 * out old files. `exportPng` chains capture and writing and turns their exceptions into a
 * `Written` result, while `sharePng` works on the finished path. The millisecond stamp that
 * `writeTempPng` puts in the name is what `removeStaleFiles` later reads back to judge a file's
 * age, so the two must keep the same name pattern.
 */
#include "modules/handwriting/handwriting_export.h"

#include "framework/app_paths.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "utils/log_utils.h"
#include "utils/share_utils.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QRegularExpression>
#include <QWidget>

#include <stdexcept>

QImage HandwritingExport::capture(QWidget *widget, qreal ratio, bool transparent)
{
    if (!widget)
        throw std::runtime_error("capture region is not on screen");
    const QSize size = widget->size();
    if (size.isEmpty())
        throw std::runtime_error("capture region has no size");
    // A 300 x 120 view at ratio 3.0 gives 900 x 360 pixels.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw std::runtime_error("image could not be allocated");
    // Set before rendering, so the widget paints in its logical coordinates and fills the enlarged
    // image.
    image.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised memory; pixels nobody paints would otherwise show it.
    image.fill(Qt::transparent);
    const QWidget::RenderFlags flags = transparent ? QWidget::RenderFlags(QWidget::DrawChildren)
                                                   : QWidget::DrawWindowBackground | QWidget::DrawChildren;
    // The picture is the whole rectangle, also where the page clips the view to rounded corners.
    const QRegion mask = widget->mask();
    if (!mask.isEmpty())
        widget->clearMask();
    widget->render(&image, QPoint(), QRegion(), flags);
    if (!mask.isEmpty())
        widget->setMask(mask);
    return image;
}

QString HandwritingExport::writeTempPng(const QImage &image, const QString &prefix)
{
    const QString dir = fw::AppPaths::tempDir();
    const QString path
        = dir + QLatin1Char('/') + prefix + QString::number(fw::Clock::instance().nowMs()) + QStringLiteral(".png");
    QImageWriter writer(path, "png");
    if (!writer.write(image))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, writer.errorString()).toStdString());
    return path;
}

HandwritingExport::Written HandwritingExport::exportPng(QWidget *region, bool transparent, const QString &prefix)
{
    Written written;
    try {
        written.path = writeTempPng(capture(region, pixelRatio, transparent), prefix);
    } catch (...) {
        written.failure = fw::describeException(std::current_exception());
        written.path.clear();
    }
    return written;
}

QCoro::Task<> HandwritingExport::sharePng(QString path, QString what, QString text, QString tag)
{
    const QStringList files{ path };
    // The callbacks hold copies of the strings and so do not depend on the parameters.
    auto onError = [tag, what](const QString &error) {
        LogUtils::printLog(tag, what + QStringLiteral("分享失败: ") + error, {}, LogLevel::error);
    };
    auto onSuccess = [tag, what] { LogUtils::printLog(tag, what + QStringLiteral("分享成功")); };
    auto sharing = ShareUtils::shareFiles(
        files, onError, onSuccess, QStringLiteral("俄语") + what + QStringLiteral("分享"), text);
    co_await std::move(sharing);
}

int HandwritingExport::removeStaleFiles()
{
    int removed = 0;
    try {
        const QString temp = fw::AppPaths::tempDir();
        if (temp.isEmpty())
            return 0;
        // Taken before the listing, so a picture stamped while the loop runs is kept. Pictures
        // stamped earlier go, so call this before the run's first export.
        const qint64 cutoffMs = fw::Clock::instance().nowMs();
        static const QRegularExpression name(QStringLiteral("^handwriting_(?:practice_)?(\\d+)\\.png$"));
        const QFileInfoList files = QDir(temp).entryInfoList({ QStringLiteral("handwriting_*.png") }, QDir::Files);
        for (const QFileInfo &info : files) {
            const QRegularExpressionMatch match = name.match(info.fileName());
            bool parsed = false;
            const qint64 madeMs = match.hasMatch() ? match.captured(1).toLongLong(&parsed) : 0;
            // The stamp in the name wins: "handwriting_practice_1700000000000.png" gives
            // 1700000000000. A name without plain digits, or with a number too large for 64 bits,
            // falls back to the file's modification time.
            const qint64 stamp = parsed ? madeMs : info.lastModified().toMSecsSinceEpoch();
            // A picture of this run may still be open in the share sheet.
            if (stamp >= cutoffMs)
                continue;
            // A file that cannot be removed is not counted, and the loop goes on with the next.
            if (QFile::remove(info.absoluteFilePath()))
                ++removed;
        }
        if (removed > 0)
            LogUtils::printLog(
                QStringLiteral("HandwritingExport"), QStringLiteral("已删除旧手写图片: %1个").arg(removed));
    } catch (...) {
        LogUtils::printLog(QStringLiteral("HandwritingExport"),
            QStringLiteral("清理旧手写图片异常: ") + fw::describeException(std::current_exception()), {},
            LogLevel::error);
    }
    return removed;
}
