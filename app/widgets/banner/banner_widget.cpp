/*
 * Shows a list of banners as an endless row of pages that turns on a timer, by swipe, or stays put
 * for a tap. The page number grows or shrinks without limit and realIndex folds it onto the list,
 * while m_offset holds how far the view is from that page, as a share of the width. Timer and
 * swipe both end in animateToPage, which brings the offset back to 0. Images load once per address
 * into a state map that painting reads, and a tap opens the banner's link as a route, a report or
 * a web page.
 */
#include "widgets/banner/banner_widget.h"

#include "config/routes.h"
#include "design/app_icon.h"
#include "design/palette.h"

#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/clock.h"
#include "framework/navigator.h"
#include "global/services/network_image_cache.h"
#include "utils/log_utils.h"
#include "widgets/custom_shimmer_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>

namespace {
const QString kBannerWidgetTag = QStringLiteral("BannerWidget");
constexpr qreal kRadius = 16;
constexpr int kDot = 8;
constexpr qreal kSwipeShare = 0.15;

// Anything else, an empty string included, counts as no web address: an image then fails without a
// load, and a link is treated as an app route.
bool isWebAddress(const QString &link)
{
    return link.startsWith(QLatin1String("http://")) || link.startsWith(QLatin1String("https://"));
}
} // namespace

bool BannerWidget::s_animations = true;

void BannerWidget::setAnimationsEnabled(bool enabled)
{
    s_animations = enabled;
}

namespace {
BannerWidget::LinkPages &linkPages()
{
    // One set shared by every banner widget. Until setLinkPages fills it, a tap on a web link is
    // only logged.
    static BannerWidget::LinkPages pages;
    return pages;
}
} // namespace

void BannerWidget::setLinkPages(LinkPages pages)
{
    linkPages() = std::move(pages);
}

BannerWidget::BannerWidget(const fw::ObservableList<BannerModel> &banners, QWidget *parent)
    : QWidget(parent), m_banners(banners)
{
    setObjectName(QStringLiteral("BannerWidget"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
    m_turn = new QVariantAnimation(this);
    m_turn->setDuration(turnDurationMs);
    m_turn->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_offset = v.toReal();
        update();
    });
    connect(m_turn, &QVariantAnimation::finished, this, [this] {
        m_offset = 0;
        update();
    });
    // A changed list may bring new addresses, and the page number is kept, since realIndex folds
    // it onto the new length.
    fw::ever(m_banners, this, [this](const QList<BannerModel> &) {
        loadImages();
        updateGeometry();
        update();
    });
    ThemeWatch::onThemeChanged(this, [this] { update(); });
    loadImages();
    if (m_banners.size() > 1) {
        m_timerRunning = true;
        scheduleTick();
    }
}

BannerWidget::~BannerWidget() = default;

int BannerWidget::bannerCount() const
{
    return int(m_banners.size());
}

int BannerWidget::realIndex(int page) const
{
    const int n = bannerCount();
    if (n == 0)
        return 0;
    // The remainder of a negative number is negative in C++, so n is added before the second
    // remainder: page -1 of 3 gives -1, then 2, the last banner.
    return ((page % n) + n) % n;
}

BannerWidget::ImageState BannerWidget::imageState(int bannerIndex) const
{
    // An index outside the list reports failed, while an address not yet seen reports loading.
    if (bannerIndex < 0 || bannerIndex >= bannerCount())
        return ImageState::failed;
    const QString url = m_banners.value().at(bannerIndex).imageUrl.value_or(QString());
    return m_states.value(url, ImageState::loading);
}

void BannerWidget::scheduleTick()
{
    // Replacing the context destroys the previous one, and the widget owns the current one, so the
    // callback's raw this is tied to an object that goes with the widget.
    m_timerContext = std::make_unique<QObject>();
    fw::Clock::instance().singleShot(advanceIntervalMs, m_timerContext.get(), [this] { tick(); });
}

void BannerWidget::tick()
{
    const int n = bannerCount();
    if (n == 1) {
        // One banner has nothing to turn to: the timer stops for good.
        m_timerRunning = false;
        m_timerCancelled = true;
        return;
    }
    // A hidden banner does not turn, but the next tick is still scheduled, so turning resumes once
    // it is shown.
    if (n > 1 && isVisible())
        animateToPage(_currentPage + 1);
    scheduleTick();
}

void BannerWidget::animateToPage(int page)
{
    // The page number changes at once and only the offset is animated, so the dots and a tap
    // already refer to the new page during the turn.
    const int delta = page - _currentPage;
    _currentPage = page;
    if (!s_animations || delta == 0) {
        m_offset = 0;
        update();
        return;
    }
    m_turn->stop();
    // Starting at the old offset less the step keeps the picture still at the moment of the
    // switch. After a swipe to 0.2, the next page sits at 0.8 of the width; as the current page
    // with offset 0.2 - 1 = -0.8 it is drawn at the same place.
    m_turn->setStartValue(m_offset - delta);
    m_turn->setEndValue(0.0);
    m_turn->start();
}

void BannerWidget::loadImages()
{
    QPointer<BannerWidget> self(this);
    for (const BannerModel &banner : m_banners.value()) {
        const QString url = banner.imageUrl.value_or(QString());
        // Banners with the same address share one load. The entry stays after a failure too, so a
        // later list change does not try that address again.
        if (m_states.contains(url))
            continue;
        const QString resolved = url.isEmpty() ? QString() : NetworkImageCache::resolveUrl(url);
        if (!isWebAddress(resolved)) {
            m_states.insert(url, ImageState::failed);
            continue;
        }
        // Set before the load starts, so that a repeat of the address further down the list is
        // skipped.
        m_states.insert(url, ImageState::loading);
        // The lambda captures nothing and takes its data as by-value parameters. A coroutine
        // copies those into its frame, whereas captures would be lost with the lambda object at
        // the end of the loop pass.
        auto load = [](QPointer<BannerWidget> widget, QString key, QString address) -> QCoro::Task<> {
            const ImageLoadResult result = co_await NetworkImageCache::instance().load(QUrl(address));
            if (!widget)
                co_return;
            if (result.ok()) {
                // The loaded state is set only along with its image, which lets paintPage look the
                // image up without a check.
                widget->m_images.insert(key, result.image);
                widget->m_states.insert(key, ImageState::loaded);
            } else {
                widget->m_states.insert(key, ImageState::failed);
            }
            // Repaints even if the banner is not the current page, as it may be showing at the
            // side during a turn.
            widget->update();
        };
        fw::fireAndForget(load(self, url, resolved), QStringLiteral("BannerWidget.loadImage"));
    }
}

void BannerWidget::paintEvent(QPaintEvent *)
{
    const int n = bannerCount();
    if (n == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The bottom 6 pixels stay outside the page, leaving room for part of the shadow that falls
    // below it.
    const QRectF box = QRectF(rect()).adjusted(0, 0, 0, -6);
    const qreal w = box.width();
    // Pages to either side show while a swipe or a turn is under way.
    for (int shift = -1; shift <= 1; ++shift) {
        // With offset 0.25 and width 400, the current page is at -100 and the next one at 300,
        // while the previous one at -500 is skipped. At rest only the current page is drawn.
        const qreal x = (shift - m_offset) * w;
        if (x <= -w || x >= w)
            continue;
        paintPage(p, box.translated(x, 0), realIndex(_currentPage + shift));
    }
    // Each dot takes 8 pixels plus an 8 pixel gap, and the added 4 is half a gap. Three dots make
    // a row of 48, start 20 left of the centre and end 20 right of it.
    const qreal rowWidth = n * (kDot + 8);
    qreal x = box.center().x() - rowWidth / 2 + 4;
    const qreal y = box.bottom() - 16 - kDot;
    const int lit = realIndex(_currentPage);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i) {
        p.setBrush(i == lit ? QColor(Qt::white) : Palette::withAlpha(Qt::white, 128));
        p.drawEllipse(QRectF(x, y, kDot, kDot));
        x += kDot + 8;
    }
}

void BannerWidget::paintPage(QPainter &p, const QRectF &box, int bannerIndex)
{
    const bool dark = DesignTokens::isDark();
    const QColor block = dark ? QColor(Palette::darkCard) : QColor(Palette::grey200);
    p.save();
    // The shadow has to be painted before the clip is set, or the part outside the rounded shape
    // would be cut off.
    BoxShadowPainter::paint(p, box, kRadius, { BoxShadow{ Palette::withAlpha(Qt::black, 26), 10, QPointF(0, 5), 0 } });
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    p.setClipPath(shape);
    const QString url = m_banners.value().at(bannerIndex).imageUrl.value_or(QString());
    const ImageState state = m_states.value(url, ImageState::loading);
    if (state == ImageState::loaded) {
        const QImage &image = m_images[url];
        // Fills the box and keeps the proportions, with the overhang clipped. An 800 by 600 image
        // in a 400 by 160 box becomes 400 by 300 and loses 70 at the top and at the bottom.
        const QSizeF scaled = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        p.drawImage(target, image);
    } else if (state == ImageState::loading) {
        const QColor base = block;
        const QColor highlight = dark ? QColor(Palette::darkCardRaised) : QColor(Palette::grey100);
        // The phase, from 0 up to but not including 1, comes from the shared clock, so pages
        // painted at the same time shimmer in step.
        const qreal phase = qreal(fw::Clock::instance().nowMs() % CustomShimmerWidget::periodMs) /
                            CustomShimmerWidget::periodMs;
        QLinearGradient sweep = CustomShimmerWidget::sweepGradient(box.width(), phase, base, highlight);
        // The sweep is made from a width alone, so its ends are shifted by the box's left edge to
        // follow a page that is moving.
        sweep.setStart(box.left() + sweep.start().x(), box.top());
        sweep.setFinalStop(box.left() + sweep.finalStop().x(), box.top());
        p.fillRect(box, sweep);
    } else {
        p.fillRect(box, block);
        const QColor symbol = dark ? Palette::withAlpha(Qt::white, 61) : QColor(Palette::grey400);
        AppIcon::paint(p, Icons::image_not_supported, QRectF(box.center().x() - 24, box.center().y() - 24, 48, 48),
                               symbol);
    }
    p.restore();
}

void BannerWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_dragged = false;
    m_pressX = event->position().x();
    // A running turn would go on writing m_offset and fight the drag for it.
    m_turn->stop();
}

void BannerWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || width() <= 0)
        return;
    const qreal dx = event->position().x() - m_pressX;
    // Once the pointer has moved more than 6 pixels the gesture stays a drag, even if it returns
    // to where it began, so it can no longer open the link.
    if (std::abs(dx) > 6)
        m_dragged = true;
    // Dragging left gives a positive offset and uncovers the next page: 80 pixels left on a width
    // of 400 is 0.2.
    m_offset = -dx / width();
    update();
}

void BannerWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    // The list may have emptied during the press, leaving nothing to turn to or open.
    if (bannerCount() == 0)
        return;
    if (!m_dragged) {
        m_offset = 0;
        handleTap(realIndex(_currentPage));
        return;
    }
    const qreal share = m_offset;
    // More than 15 percent of the width turns one page, however long the drag. A shorter one calls
    // for the same page, which sets the offset to 0 without a turn.
    if (share > kSwipeShare)
        animateToPage(_currentPage + 1);
    else if (share < -kSwipeShare)
        animateToPage(_currentPage - 1);
    else
        animateToPage(_currentPage);
}

void BannerWidget::handleTap(int bannerIndex)
{
    if (bannerIndex < 0 || bannerIndex >= bannerCount())
        return;
    // Copied rather than referenced, so the banner stays valid if the list changes while its link
    // is being opened.
    const BannerModel banner = m_banners.value().at(bannerIndex);
    const QString raw = banner.linkUrl.value_or(QString());
    if (raw.isEmpty()) {
        LogUtils::printLog(kBannerWidgetTag, QStringLiteral("轮播图链接为空，无法跳转"), QStringLiteral("tap"));
        return;
    }
    try {
        LogUtils::printLog(kBannerWidgetTag, QStringLiteral("准备打开链接: ") + raw, QStringLiteral("tap-link"));
        const QString link = raw.trimmed();
        auto &nav = fw::Navigator::instance();
        if (!isWebAddress(link)) {
            // Server content never reaches the hidden developer pages.
            const QString path = link.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
            // The path is compared without its query and fragment. Adding the slash matches pages
            // below the developer route but not another route whose name merely begins with the
            // same letters.
            if (path == Routes::dev || path.startsWith(Routes::dev + QLatin1Char('/'))) {
                LogUtils::printLog(kBannerWidgetTag, QStringLiteral("拒绝打开开发者页面: ") + link,
                    QStringLiteral("tap-refused"), LogLevel::warn);
                return;
            }
            LogUtils::printLog(kBannerWidgetTag, QStringLiteral("使用路由跳转: ") + link, QStringLiteral("tap-route"));
            fw::fireAndForget(nav.toNamed(link), QStringLiteral("BannerWidget.route"));
            return;
        }
        const LinkPages &pages = linkPages();
        if (!pages.webPage) {
            LogUtils::printLog(
                kBannerWidgetTag, QStringLiteral("没有可打开网页的页面: ") + link, QStringLiteral("tap-web"), LogLevel::warn);
            return;
        }
        // Both report functions must be set before a link is tested as a report; otherwise it
        // opens as an ordinary web page.
        if (pages.isAnnualReport && pages.openAnnualReport && pages.isAnnualReport(link)) {
            const int year = fw::Clock::instance().now().date().year();
            LogUtils::printLog(kBannerWidgetTag,
                               QStringLiteral("检测到年度报告URL（快速匹配），使用 AnnualReportWebViewPage 打开: %1, year: %2")
                                   .arg(link)
                                   .arg(year),
                               QStringLiteral("tap-report"));
            pages.openAnnualReport(link, year);
            return;
        }
        LogUtils::printLog(kBannerWidgetTag, QStringLiteral("使用内置浏览器打开: ") + link, QStringLiteral("tap-web"));
        const QString title = banner.title.value_or(QStringLiteral("查看详情"));
        // The builder holds its own copies of link and title because it may run after this method
        // has returned, and it looks up the page function again when it runs.
        fw::PageBuilder page
            = [link, title](const fw::RouteContext &) -> QWidget * { return linkPages().webPage(link, title); };
        fw::fireAndForget(nav.to(page, {}, {}, QStringLiteral("/webview"), fw::Transition::Slide),
                          QStringLiteral("BannerWidget.web"));
    } catch (...) {
        // Exceptions thrown while handling the tap end here as a log entry instead of escaping
        // into Qt's event handling.
        LogUtils::printLog(kBannerWidgetTag,
            QStringLiteral("处理轮播图点击异常: ") + fw::describeException(std::current_exception()),
            QStringLiteral("tap-error"), LogLevel::warn);
    }
}
