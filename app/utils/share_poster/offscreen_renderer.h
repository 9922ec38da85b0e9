#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

/// Renders a view that is never shown into a PNG picture: the procedure shared by the share
/// posters and the wordbook page images, which differ only in the constants below.
class OffscreenRenderer {
public:
    struct Settings {
        /// The render root's fixed logical size; the view sits centred in it.
        QSize logicalSize;
        qreal pixelRatio = 1;
        /// Pause between the first and the second paint.
        qint64 waitMs = 0;
        /// Log tag of the caller.
        QString tag;
    };

    /// Paints `view` into a root of `logicalSize` at `pixelRatio`: the picture has
    /// logicalSize × pixelRatio pixels. Synchronous.
    static QImage paint(QWidget &view, QSize logicalSize, qreal pixelRatio);
    /// PNG bytes of `image` through the installed encoder.
    static QByteArray encodePng(const QImage &image);
    /// Qt's own PNG encoding (the default encoder); empty when it fails.
    static QByteArray encodePngWithQt(const QImage &image);

    /// The whole procedure with its log lines: paint, wait, paint again, capture, encode. None
    /// when no bytes result or a step fails (logged).
    static QCoro::Task<std::optional<QByteArray>> widgetToImage(std::unique_ptr<QWidget> view, Settings settings);

    /// Replaces the PNG encoder (tests make it fail); empty restores the real one.
    using Encoder = std::function<QByteArray(const QImage &)>;
    static void setEncoder(Encoder encoder);
};
