#pragma once

#include <QCoroTask>
#include <QImage>
#include <QString>

class QWidget;

/// The picture files the handwriting pages share: a view rendered at three pixels per logical
/// pixel, written as PNG to the temporary folder under a "handwriting_" name. The files outlive
/// the share sheet, which may still read them; the next start removes those of earlier runs.
class HandwritingExport {
public:
    static constexpr qreal pixelRatio = 3.0;
    static inline const QString generatorPrefix = QStringLiteral("handwriting_");
    static inline const QString practicePrefix = QStringLiteral("handwriting_practice_");

    /// `widget` drawn into an image of its size times `ratio`; with `transparent` only what the
    /// widget and its children paint, no window background. Throws when there is nothing to draw.
    static QImage capture(QWidget *widget, qreal ratio, bool transparent);
    /// Writes `image` as "<temp>/<prefix><ms since epoch>.png" and returns the path; throws with
    /// the writer's reason when the file cannot be written.
    static QString writeTempPng(const QImage &image, const QString &prefix);
    /// What `exportPng` made: the file's path, or why there is none.
    struct Written {
        QString path;
        QString failure;
        bool ok() const { return failure.isEmpty(); }
    };
    /// `capture` at `pixelRatio`, then `writeTempPng`; never throws.
    static Written exportPng(QWidget *region, bool transparent, const QString &prefix);
    /// Offers `path` to the share sheet under the title "俄语<what>分享" with `text`; the outcome is
    /// logged under `tag` ("<what>分享成功" or "<what>分享失败: …").
    static QCoro::Task<> sharePng(QString path, QString what, QString text, QString tag);
    /// Removes the "handwriting_*.png" files of earlier runs (stamped before now); returns how many.
    static int removeStaleFiles();
};
