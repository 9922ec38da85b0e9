/*
 * Takes a poster through loading, opening and closing with one animation value from 0 to 1, from
 * which scale and opacity are derived. The end of loading fixes the image ratio and starts the
 * forward run, and frame() moves the value by elapsed time until it reaches an end. The close
 * button and a tap on the poster set m_closing and run backwards with different finishing
 * callbacks; a tap outside skips the animation. Once m_closing is set, further taps do nothing.
 * Painting and hit testing both take their rectangles from boxRect().
 */
#include "modules/marketing/marketing_poster_dialog.h"

#include "design/app_icon.h"
#include "design/icons.h"
#include "design/palette.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/modal_layer.h"
#include "global/services/network_image_cache.h"
#include "modules/marketing/marketing_poster_service.h"
#include "utils/app_utils.h"
#include "utils/log_utils.h"
#include "modules/marketing/marketing_poster_palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

void dialogLog(const QString &message, const QString &secTag = {})
{
    LogUtils::printLog(MarketingPosterDialog::tag, message, secTag);
}

QColor rgba(QRgb v)
{
    return QColor::fromRgba(v);
}

// The lower bound is included and the upper one is not: 600 is a tablet width, 1200 is not.
bool isTabletWidth(int width)
{
    return width >= 600 && width < 1200;
}

} // namespace

MarketingPosterDialog::MarketingPosterDialog(MarketingPosterModel poster, QWidget *parent)
    : QWidget(parent), poster(std::move(poster))
{
    setObjectName(QStringLiteral("MarketingPosterDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(false);
    _loadImage();
}

MarketingPosterDialog::~MarketingPosterDialog()
{
    // Dismissed (back input) while shrinking after a tap: the tap goes no further.
    m_onBackwardDone = {};
    // Ends the wait in _handlePosterClick() with false. The callback above is cleared first, so it
    // can no longer report true for an animation that never finished.
    if (m_clickDone)
        m_clickDone->complete(false);
}

// The second control point lies above 1, so the curve runs a little past its end value and comes
// back. The poster therefore grows slightly beyond full size before it settles.
QEasingCurve MarketingPosterDialog::easeOutBack()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.175, 0.885), QPointF(0.32, 1.275), QPointF(1, 1));
    return curve;
}

QEasingCurve MarketingPosterDialog::easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1, 1));
    return curve;
}

// Fits the ratio into a base box without exceeding either side. A 400 x 800 window gives a base of
// 360 x 480. A ratio of 0.5 then gives 240 x 480. A ratio of 0.8 would be 384 wide at full height,
// so the width is held at 360 and the height becomes 450.
QSizeF MarketingPosterDialog::posterBox(QSize window, std::optional<double> ratio)
{
    double baseW = 0;
    double baseH = 0;
    if (isTabletWidth(window.width())) {
        baseW = 400;
        baseH = 500;
    } else {
        baseW = window.width() * 0.9;
        baseH = window.height() * 0.6;
    }
    // An unknown ratio uses the whole base box, and the check also keeps zero out of the divisions
    // below.
    if (!ratio || *ratio <= 0)
        return { baseW, baseH };
    const double r = *ratio;
    double w = 0;
    double h = 0;
    // A wide picture starts from the full width and a tall or square one from the full height; the
    // inner check switches to the other side when the result does not fit.
    if (r > 1) {
        w = baseW;
        h = baseW / r;
        if (h > baseH) {
            h = baseH;
            w = baseH * r;
        }
    } else {
        h = baseH;
        w = baseH * r;
        if (w > baseW) {
            w = baseW;
            h = baseW / r;
        }
    }
    return { w, h };
}

QSize MarketingPosterDialog::sizeHint() const
{
    // The dialog lies over the window (the layer keeps its margin) and draws the poster box in its
    // middle; a tap outside the box is the barrier's tap.
    if (fw::AppWindow *window = fw::AppWindow::current())
        return window->size();
    return parentWidget() ? parentWidget()->size() : QSize(800, 600);
}

// Goes from 0.8 at value 0 to 1.0 at value 1. The curve is built once and shared by all dialogs.
double MarketingPosterDialog::scale() const
{
    static const QEasingCurve curve = easeOutBack();
    return 0.8 + 0.2 * curve.valueForProgress(m_value);
}

double MarketingPosterDialog::opacity() const
{
    static const QEasingCurve curve = easeOut();
    // QPainter takes an opacity from 0 to 1, so the result is held to that range.
    return std::clamp(curve.valueForProgress(m_value), 0.0, 1.0);
}

QRectF MarketingPosterDialog::boxRect() const
{
    // Sized from the window; the layer keeps a margin around this view.
    fw::AppWindow *window = fw::AppWindow::current();
    // The box is computed from the window, but this widget can be smaller because of the margin,
    // so the box is cut to what fits here.
    const QSizeF box = posterBox(window ? window->size() : size(), _imageAspectRatio).boundedTo(QSizeF(size()));
    return { (width() - box.width()) / 2.0, (height() - box.height()) / 2.0, box.width(), box.height() };
}

QRectF MarketingPosterDialog::closeButtonRect() const
{
    const QRectF box = boxRect();
    // A 40 pixel square set 8 pixels in from the top right corner: with the box's right edge at
    // 380 and its top at 100, it starts at 332, 108.
    return { box.right() - 8 - 40, box.top() + 8, 40, 40 };
}

void MarketingPosterDialog::_loadImage()
{
    if (poster.imageUrl.isEmpty()) {
        dialogLog(QStringLiteral("海报图片URL为空"), QStringLiteral("empty"));
        // Shown as a picture that failed, so the dialog never stays invisible.
        fw::Clock::instance().singleShot(0, this, [this] { imageFailedToLoad(QStringLiteral("图片地址为空")); });
        return;
    }
    const QString address = AppUtils::appendHost(poster.imageUrl);
    // The pointer and the address are passed as parameters, which the coroutine keeps for itself.
    // Captures would belong to the temporary lambda and be gone after the first wait.
    fw::fireAndForget(
        [](QPointer<MarketingPosterDialog> self, QString url) -> QCoro::Task<> {
            QCoro::Task<ImageLoadResult> load = NetworkImageCache::instance().load(QUrl(url));
            const ImageLoadResult result = co_await std::move(load);
            // The dialog can be closed and deleted while the picture loads, so it is checked
            // before either outcome is reported.
            if (!self)
                co_return;
            if (result.ok())
                self->imageLoaded(result.image);
            else
                self->imageFailedToLoad(result.error);
        }(QPointer<MarketingPosterDialog>(this), address),
        QStringLiteral("MarketingPosterDialog._loadImage"));
}

void MarketingPosterDialog::imageLoaded(const QImage &image)
{
    // A height of zero would break the division below. While closing, the call only logs and
    // returns, so a late picture cannot start the opening run again.
    if (m_closing || image.height() <= 0)
        return imageFailedToLoad(QStringLiteral("图片尺寸无效"));
    m_image = image;
    _imageAspectRatio = double(image.width()) / double(image.height());
    _imageReady = true;
    dialogLog(QStringLiteral("图片加载完成，比例: ") + QString::number(*_imageAspectRatio), QStringLiteral("loaded"));
    runForward();
}

void MarketingPosterDialog::imageFailedToLoad(const QString &error)
{
    dialogLog(QStringLiteral("图片加载失败: ") + error, QStringLiteral("failed"));
    // Leaves the closing run alone; runForward() would turn it round.
    if (m_closing)
        return;
    m_failed = true;
    _imageAspectRatio = 16.0 / 9.0;
    _imageReady = true;
    runForward();
}

void MarketingPosterDialog::runForward()
{
    m_direction = 1;
    m_lastFrameMs = fw::Clock::instance().nowMs();
    frame();
}

// The callback is stored before frame() is called because it can run inside that very call: if the
// picture has not arrived, the value is still 0 and the backward run is already at its end.
void MarketingPosterDialog::runBackward(std::function<void()> done)
{
    m_direction = -1;
    m_onBackwardDone = std::move(done);
    m_lastFrameMs = fw::Clock::instance().nowMs();
    frame();
}

// Moves the value by the time that has really passed, so a late frame takes a larger step and the
// whole run still lasts about 300 ms. A frame 16 ms after the last one adds 16 / 300, about 0.053.
void MarketingPosterDialog::frame()
{
    const qint64 now = fw::Clock::instance().nowMs();
    const double step = double(now - m_lastFrameMs) / double(animationMs);
    m_lastFrameMs = now;
    m_value = std::clamp(m_value + m_direction * step, 0.0, 1.0);
    update();
    // The direction is part of the test because a forward run starts at 0 and a backward one at 1,
    // which must not count as finished.
    const bool done = (m_direction > 0 && m_value >= 1.0) || (m_direction < 0 && m_value <= 0.0);
    if (done) {
        const int finished = m_direction;
        m_direction = 0;
        if (finished < 0 && m_onBackwardDone) {
            // The callback is moved to a local before it is called, since it may close the dialog
            // and so destroy the member it came from. No member is used after the call.
            std::function<void()> callback = std::move(m_onBackwardDone);
            m_onBackwardDone = {};
            callback();
        }
        return;
    }
    // Keeps a single timer pending. A change of direction calls frame() while one may still be
    // waiting, and without this check a second chain of frames would run beside the first.
    if (m_frameQueued)
        return;
    m_frameQueued = true;
    fw::Clock::instance().singleShot(16, this, [this] {
        m_frameQueued = false;
        // The run can have ended between queuing this timer and its firing; a direction of 0 then
        // stops the chain.
        if (m_direction != 0)
            frame();
    });
}

void MarketingPosterDialog::closeNow()
{
    if (fw::AppWindow *window = fw::AppWindow::current())
        window->modalLayer()->close(this);
}

void MarketingPosterDialog::_closeDialog()
{
    if (m_closing)
        return;
    m_closing = true;
    QPointer<MarketingPosterDialog> self(this);
    // The pointer is checked in the callback because the dialog closes only after the backward
    // run, not here.
    runBackward([self] {
        if (self)
            self->closeNow();
    });
}

QCoro::Task<> MarketingPosterDialog::_handlePosterClick()
{
    if (m_closing)
        co_return;
    dialogLog(QStringLiteral("用户点击营销海报"), QStringLiteral("click"));
    m_closing = true;
    // Copied because the dialog, and its own poster with it, can be gone by the time the service
    // is called.
    const MarketingPosterModel clicked = poster;
    QPointer<MarketingPosterDialog> self(this);
    fw::Completion<bool> finished;
    // Set before the backward run starts, so that the destructor can end the wait if the dialog
    // goes away during it.
    m_clickDone = finished;
    runBackward([finished]() mutable { finished.complete(true); });
    QCoro::Task<bool> wait = fw::Completion<bool>::wait(finished);
    const bool animated = co_await std::move(wait);
    // False comes from the destructor: the dialog is gone and the tap is dropped without touching
    // a member.
    if (!animated)
        co_return;
    if (self)
        self->closeNow();
    // From here on only locals are used, because closeNow() may have deleted the dialog.
    QCoro::Task<> pause = fw::Clock::instance().sleep(clickDelayMs);
    co_await std::move(pause);
    if (MarketingPosterService *service = MarketingPosterService::to()) {
        QCoro::Task<> handle = service->handlePosterClick(clicked);
        co_await std::move(handle);
    }
}

void MarketingPosterDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF pos = event->position();
    // The button lies inside the poster box, so it is tested first. Until the picture is ready it
    // is not drawn, and a tap there counts as one on the poster.
    if (closeButtonRect().contains(pos) && _imageReady) {
        _closeDialog();
    } else if (boxRect().contains(pos)) {
        fw::fireAndForget(_handlePosterClick(), QStringLiteral("MarketingPosterDialog._handlePosterClick"));
    } else if (!m_closing) {
        // The barrier's tap: closes at once.
        m_closing = true;
        closeNow();
    }
}

void MarketingPosterDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = boxRect();
    painter.setOpacity(opacity());
    // Moves the box's centre to the origin, scales, and moves it back, so the poster grows from
    // its middle and not from the widget's corner.
    painter.translate(box.center());
    painter.scale(scale(), scale());
    painter.translate(-box.center());
    // A soft shadow under the rounded box.
    for (int i = 6; i >= 1; --i) {
        QPainterPath shadow;
        // Each layer is larger than the box by i and shifted down by 4. For i = 6 it reaches 6
        // pixels out at the sides, 2 at the top and 10 at the bottom; the layers overlap, so the
        // shadow is densest near the box.
        shadow.addRoundedRect(box.adjusted(-i, -i + 4, i, i + 4), 12 + i, 12 + i);
        painter.fillPath(shadow, MarketingPosterPalette::shadowStep());
    }
    QPainterPath clip;
    clip.addRoundedRect(box, 12, 12);
    // Limits the rounded clip to the picture; the restore below removes it before the close button
    // is drawn.
    painter.save();
    painter.setClipPath(clip);
    const QColor lightGrey = rgba(Palette::grey200);
    painter.fillRect(box, lightGrey);
    if (!_imageReady) {
        painter.setPen(QPen(rgba(Palette::grey500), 3));
        // Qt counts arc angles in sixteenths of a degree, so this is three quarters of a circle.
        painter.drawArc(QRectF(box.center().x() - 16, box.center().y() - 16, 32, 32), 0, 270 * 16);
    } else if (m_failed || m_image.isNull()) {
        AppIcon::paint(painter, Icons::broken_image, QRectF(box.center().x() - 24, box.center().y() - 24, 48, 48),
            rgba(Palette::grey500));
    } else {
        // Covers the box, cropped to fill.
        const QSizeF image = m_image.size();
        // The larger factor leaves no gap. For a 360 x 480 box and an 800 x 600 image the factors
        // are 0.45 and 0.8; 0.8 gives 640 x 480, and 140 pixels are cropped on each side.
        const double s = std::max(box.width() / image.width(), box.height() / image.height());
        const QSizeF drawn = image * s;
        const QRectF target(
            box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2, drawn.width(), drawn.height());
        painter.drawImage(target, m_image);
    }
    painter.restore();
    if (_imageReady) {
        const QRectF close = closeButtonRect();
        painter.setPen(Qt::NoPen);
        painter.setBrush(MarketingPosterPalette::closeScrim());
        painter.drawEllipse(close);
        AppIcon::paint(painter, Icons::close, QRectF(close.center().x() - 10, close.center().y() - 10, 20, 20),
            rgba(Palette::white));
    }
}
