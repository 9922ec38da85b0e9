/*
 * Shows one picture in a circle, with a spinner, a failure sign or a generated avatar where there
 * is no picture to show. The constructor picks the source and starts the first load itself;
 * without a source it puts up the avatar and loads nothing. Each reload() takes a new generation
 * number, and the coroutine it starts stores its result only while that number is still current.
 * State changes go through setState(), which switches the spinner, repaints and tells listeners.
 */
#include "widgets/ex_image.h"

#include "design/app_color.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "global/services/network_image_cache.h"
#include "utils/log_utils.h"
#include "widgets/default_avatar_widget.h"
#include "widgets/photo_browser.h"
#include "widgets/progress_spinner.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
const QString kExImageTag = QStringLiteral("ExImage");

QString numberOrNull(const std::optional<qreal> &value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}
} // namespace

QString exImageTypeName(ExImageType type)
{
    switch (type) {
    case ExImageType::bigAvatar:
        return QStringLiteral("ExImageType.bigAvatar");
    }
    // Reached only by a value outside the enum. With no default label, the compiler can still warn
    // when a new kind is not handled.
    return QStringLiteral("ExImageType.unknown");
}

qreal exImageTypeSize(ExImageType type)
{
    switch (type) {
    case ExImageType::bigAvatar:
        return 120;
    }
    return 120;
}

ExImage::ExImage(ExImageType exType, QString filePath, QString url, std::function<void()> onTap,
                 std::optional<qreal> width, std::optional<qreal> height, QWidget *parent)
    : QWidget(parent)
    , m_exType(exType)
    , m_filePath(std::move(filePath))
    , m_url(std::move(url))
    , m_onTap(std::move(onTap))
    , m_width(width.value_or(exImageTypeSize(exType)))
    , m_height(height.value_or(exImageTypeSize(exType)))
{
    // Logs the sides as passed in, so "null" marks one that takes the kind's default.
    LogUtils::printLog(kExImageTag,
        QStringLiteral("exType: %1, filePath: %2, url: %3, width: %4, height: %5")
            .arg(exImageTypeName(exType), m_filePath, m_url, numberOrNull(width), numberOrNull(height)));
    setFixedSize(int(std::ceil(m_width)), int(std::ceil(m_height)));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);

    // This branch returns before the spinner and the theme handler exist, and the state stays at
    // none. reload() knows the case by the avatar pointer.
    if (m_filePath.isEmpty() && m_url.isEmpty()) {
        m_avatar = new DefaultAvatarWidget(m_width, std::nullopt, std::nullopt, false, DefaultAvatarStyle::gradient, this);
        // Lets a click on the avatar reach this widget, which handles the tap.
        m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        placeChildren();
        return;
    }
    // A local file wins over the address, which is then left unresolved.
    if (m_filePath.isEmpty())
        m_resolvedUrl = NetworkImageCache::resolveUrl(m_url);

    // A fifth of the shorter side, at least 1 px: a box of 120 gives 24, while a side of 2 gives
    // 0.4, rounded to 0 and raised to 1.
    const int spinnerSide = std::max(1, int(std::round(std::min(m_width, m_height) * 0.2)));
    m_spinner = new ProgressSpinner(spinnerSide, 3, DesignTokens::primary(), this);
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->hide();
    ThemeWatch::onThemeChanged(this, [this] {
        m_spinner->setArcColor(DesignTokens::primary());
        update();
    });
    placeChildren();
    // Comes after the spinner is made: setState() skips a missing one, so it would stay hidden
    // during the first load.
    reload();
}

ExImage::~ExImage() = default;

QSize ExImage::sizeHint() const
{
    return {int(std::ceil(m_width)), int(std::ceil(m_height))};
}

QRectF ExImage::reloadSignRect() const
{
    // Used for painting and for the tap test, so the sign reacts where it is drawn. A 120 px box
    // gives a side of 84 at offset 18.
    const qreal side = width() * 0.7;
    return {(width() - side) / 2, (height() - side) / 2, side, side};
}

PhotoItem ExImage::browserItem() const
{
    // The browser shows what this image shows: its local file when it has one.
    return PhotoItem{m_url, m_filePath};
}

void ExImage::reload()
{
    if (m_avatar)
        return;
    // Makes the result of an earlier load still under way out of date.
    const quint64 generation = ++m_generation;
    m_image = QImage();
    m_error.clear();
    setState(LoadState::loading);
    fw::fireAndForget(loadPicture(generation), QStringLiteral("ExImage.load"));
}

QCoro::Task<> ExImage::loadPicture(quint64 generation)
{
    // Taken before the first co_await, because the widget can be destroyed while the load is
    // suspended.
    QPointer<ExImage> self(this);
    ImageLoadResult result;
    if (!m_filePath.isEmpty()) {
        auto loading = NetworkImageCache::loadFile(m_filePath);
        result = co_await loading;
    } else {
        auto loading = NetworkImageCache::instance().load(QUrl(m_resolvedUrl));
        result = co_await loading;
    }
    // The pointer must be tested first, as m_generation belongs to a widget that may be gone. If
    // loads 1 and 2 overlap and 1 ends last, its result is dropped here.
    if (!self || generation != m_generation)
        co_return;
    if (result.ok()) {
        // Stored before the state changes, so a slot on loadStateChanged already finds the
        // picture; the error text below follows the same order.
        m_image = result.image;
        setState(LoadState::loaded);
    } else {
        m_error = result.error;
        LogUtils::printLog(
            kExImageTag, QStringLiteral("图片加载失败: ") + result.error, QStringLiteral("ImageLoad"), LogLevel::debug);
        setState(LoadState::failed);
    }
}

void ExImage::setState(LoadState state)
{
    if (m_spinner)
        m_spinner->setVisible(state == LoadState::loading);
    // Setting the same state again sends no signal, for example on a reload() while still loading.
    if (m_state == state)
        return;
    m_state = state;
    update();
    Q_EMIT loadStateChanged(state);
}

void ExImage::placeChildren()
{
    if (m_avatar)
        m_avatar->move((width() - m_avatar->width()) / 2, (height() - m_avatar->height()) / 2);
    if (m_spinner)
        m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void ExImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void ExImage::paintEvent(QPaintEvent *)
{
    if (m_state == LoadState::loaded && !m_image.isNull()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box = rect();
        QPainterPath oval;
        oval.addEllipse(box);
        painter.setClipPath(oval);
        // Cover: scale until both sides are filled, crop the overflow evenly.
        const QSizeF source = m_image.size();
        // The larger ratio fills both sides: a 400 x 200 picture in a 120 px box has ratios 0.3
        // and 0.6, so 0.6 is used and the middle 200 x 200 is shown.
        const qreal scale = std::max(box.width() / source.width(), box.height() / source.height());
        const QSizeF shown(box.width() / scale, box.height() / scale);
        const QRectF crop((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2, shown.width(),
                          shown.height());
        painter.drawImage(box, m_image, crop);
    } else if (m_state == LoadState::failed) {
        QPainter painter(this);
        AppIcon::paint(painter, Icons::wifi_off, reloadSignRect(), AppColor::colors().textDark);
    }
}

void ExImage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ExImage::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    event->accept();
    // Letting go outside the widget cancels the tap.
    if (rect().contains(event->position().toPoint()))
        tapped(event->position());
}

void ExImage::tapped(const QPointF &position)
{
    // Tested before the callback, so the sign reloads even when onTap is set; a tap beside it acts
    // as usual.
    if (m_state == LoadState::failed && reloadSignRect().contains(position)) {
        reload();
        return;
    }
    // Qt does not support exceptions leaving an event handler, so those from the callback are
    // caught and logged here.
    try {
        if (m_onTap) {
            m_onTap();
            return;
        }
        QList<PhotoItem> items{browserItem()};
        fw::fireAndForget(PhotoBrowser::open(items, 0), QStringLiteral("ExImage.openBrowser"));
    } catch (const std::exception &error) {
        LogUtils::printLog(
            kExImageTag, QStringLiteral("点击处理失败: ") + QString::fromUtf8(error.what()), {}, LogLevel::error);
    } catch (...) {
        LogUtils::printLog(kExImageTag, QStringLiteral("点击处理失败"), {}, LogLevel::error);
    }
}
