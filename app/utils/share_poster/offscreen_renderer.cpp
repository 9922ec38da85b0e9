/*
 * Paints a widget tree that is never shown into an image and encodes it as PNG. Both entry points
 * put the view under a temporary root, force polish and layout, then render the root's children.
 * They differ in ownership: paint borrows the view and gives it back, while widgetToImage takes it
 * over and destroys it with the root.
 */
#include "utils/share_poster/offscreen_renderer.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "utils/log_utils.h"

#include <QBuffer>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <exception>

namespace {

// An empty slot means Qt's own encoder is used.
OffscreenRenderer::Encoder &encoderSlot()
{
    static OffscreenRenderer::Encoder encoder;
    return encoder;
}

} // namespace

QByteArray OffscreenRenderer::encodePngWithQt(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed save returns no bytes, so a partly written picture is never passed on.
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

namespace {

void offscreenRendererLog(
    const QString &tag, const QString &message, const char *step, LogLevel level = LogLevel::debug)
{
    LogUtils::printLog(tag, message, QString::fromLatin1(step), level);
}

/// The root never attached to any window, holding the view centred at its own size.
std::unique_ptr<QWidget> makeRoot(QWidget &view, QSize logicalSize)
{
    auto root = std::make_unique<QWidget>();
    root->setAttribute(Qt::WA_DontShowOnScreen);
    root->setFixedSize(logicalSize);
    // From here the root owns the view and deletes it unless the view is moved out first.
    view.setParent(root.get());
    // A view without a valid size hint fills the root, and a larger one is cut to it. A 300×200
    // hint in a 400×800 root is placed at (50, 300).
    QSize size = view.sizeHint().isValid() ? view.sizeHint() : logicalSize;
    size = size.boundedTo(logicalSize);
    view.setGeometry((logicalSize.width() - size.width()) / 2, (logicalSize.height() - size.height()) / 2,
                     size.width(), size.height());
    return root;
}

void layOut(QWidget &root)
{
    // The widgets are never shown, so the polishing and layout that showing would bring are done
    // by hand.
    root.ensurePolished();
    for (QWidget *child : root.findChildren<QWidget *>()) {
        child->ensurePolished();
        if (QLayout *layout = child->layout())
            layout->activate();
    }
}

QImage capture(QWidget &root, QSize logicalSize, qreal pixelRatio)
{
    // 400×800 at ratio 3 makes 1200×2400 pixels; the device pixel ratio set next lets painting go
    // on in logical units.
    QImage image(logicalSize * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    // A new QImage holds undefined pixels. The render below leaves out the root's own background,
    // so areas no child covers stay transparent.
    image.fill(Qt::transparent);
    root.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

void OffscreenRenderer::setEncoder(Encoder encoder)
{
    encoderSlot() = std::move(encoder);
}

QByteArray OffscreenRenderer::encodePng(const QImage &image)
{
    if (encoderSlot())
        return encoderSlot()(image);
    return encodePngWithQt(image);
}

QImage OffscreenRenderer::paint(QWidget &view, QSize logicalSize, qreal pixelRatio)
{
    QWidget *formerParent = view.parentWidget();
    std::unique_ptr<QWidget> root = makeRoot(view, logicalSize);
    layOut(*root);
    QImage image = capture(*root, logicalSize, pixelRatio);
    // Must come before the root goes out of scope, which would otherwise delete the caller's view.
    view.setParent(formerParent);
    return image;
}

QCoro::Task<std::optional<QByteArray>> OffscreenRenderer::widgetToImage(std::unique_ptr<QWidget> view,
                                                                        Settings settings)
{
    const QString tag = settings.tag;
    std::exception_ptr failure;
    std::optional<QByteArray> result;
    try {
        offscreenRendererLog(tag, QStringLiteral("开始Widget转图片流程"), "widgetToImage.start");
        offscreenRendererLog(tag, QStringLiteral("创建Widget树"), "widgetToImage.tree");
        QWidget *raw = view.release();
        std::unique_ptr<QWidget> root = makeRoot(*raw, settings.logicalSize); // root owns the view now
        offscreenRendererLog(tag, QStringLiteral("构建Widget树"), "widgetToImage.build");
        layOut(*root);
        offscreenRendererLog(tag, QStringLiteral("刷新布局和绘制"), "widgetToImage.layout");
        // The picture is dropped; this pass only makes the widgets paint once before the wait.
        capture(*root, settings.logicalSize, settings.pixelRatio);
        offscreenRendererLog(tag, QStringLiteral("等待图片渲染"), "widgetToImage.wait");
        // The root is owned here, so it outlives the wait.
        if (settings.waitMs > 0)
            co_await fw::Clock::instance().sleep(settings.waitMs);
        // The content may have changed during the wait, so the layouts are settled again before
        // the capture that is kept.
        layOut(*root);
        offscreenRendererLog(tag, QStringLiteral("转换为图片"), "widgetToImage.capture");
        const QImage image = capture(*root, settings.logicalSize, settings.pixelRatio);
        QByteArray bytes = encodePng(image);
        // Empty bytes are not an exception: the result stays empty and only a warning is logged.
        if (bytes.isEmpty()) {
            offscreenRendererLog(tag, QStringLiteral("图片字节数据为空"), "widgetToImage.empty", LogLevel::warn);
        } else {
            offscreenRendererLog(
                tag, QStringLiteral("Widget转图片成功，大小: %1 bytes").arg(bytes.size()), "widgetToImage.done");
            result = std::move(bytes);
        }
    } catch (...) {
        // Exceptions end here: the caller sees an empty result, never a throw from these steps.
        failure = std::current_exception();
    }
    if (failure) {
        offscreenRendererLog(tag,
            QStringLiteral("Widget转图片失败: ") + fw::describeException(failure) + QStringLiteral("\n堆栈: ")
                + QStringLiteral("(无)"),
            "widgetToImage.error", LogLevel::error);
        co_return std::nullopt;
    }
    co_return result;
}
