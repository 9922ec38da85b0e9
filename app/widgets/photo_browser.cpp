/*
 * Pages through pictures on the window's modal layer and starts a picture's load only when its
 * page is on show or next to it. The constructor makes one page per item, hands them to the pager
 * and starts the first loads; open() presents such a browser and waits until the layer is done
 * with it. From then on a page change in the pager updates the index, the indicator and the loads,
 * and is passed on as currentIndexChanged. The items, their pages and the started flags share one
 * index.
 */
#include "widgets/photo_browser.h"

#include "design/app_color.h"
#include "design/app_icon.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "global/services/network_image_cache.h"
#include "utils/log_utils.h"
#include "widgets/glyph_button.h"
#include "widgets/photo_page_view.h"
#include "widgets/zoomable_image_view.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace {
const QString kPhotoBrowserTag = QStringLiteral("PhotoBrowser");
constexpr int kBackLeft = 16;
constexpr int kBackTop = 40;
constexpr int kBackSide = 48;
constexpr qreal kBackIconSize = 24;
constexpr int kIndicatorFontSize = 17;
constexpr int kIndicatorSpace = 20;
// Taller than any window: on the modal layer the browser then takes the whole height.
constexpr int kFullHeightHint = 100000;
} // namespace

PhotoBrowser::PhotoBrowser(QList<PhotoItem> items, int initialIndex, QWidget *parent)
    : QWidget(parent), m_items(std::move(items))
{
    // paintEvent fills the whole widget with black, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // An index of 7 with three items becomes 2. An empty list is handled apart because std::clamp
    // must not get an upper bound of -1 below its lower bound of 0.
    m_currentIndex = m_items.isEmpty() ? 0 : std::clamp(initialIndex, 0, int(m_items.size()) - 1);
    m_started = QList<bool>(m_items.size(), false);

    QList<ZoomableImageView *> pages;
    for (const PhotoItem &item : m_items)
        pages.append(buildPage(item));
    // The pager gets the index already clamped, so both start on the same page. It has to exist
    // before loadAround() below, which reaches the pages through it.
    _controller = new PhotoPageView(pages, m_currentIndex, this);
    connect(_controller, &PhotoPageView::currentPageChanged, this, &PhotoBrowser::pageChanged);
    setFocusProxy(_controller);

    m_indicator = new QLabel(this);
    m_indicator->setObjectName(QStringLiteral("photoBrowserIndicator"));
    QFont font = m_indicator->font();
    font.setPixelSize(kIndicatorFontSize);
    m_indicator->setFont(font);
    QPalette palette = m_indicator->palette();
    palette.setColor(QPalette::WindowText, AppColor::colors().white);
    m_indicator->setPalette(palette);
    // The label lies over the pager; drags that begin on it have to reach the picture underneath.
    m_indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_indicator->setVisible(m_items.size() > 1);
    m_indicator->setText(indicatorText());

    auto *back = new GlyphButton(Icons::arrow_back, kBackIconSize, AppColor::colors().white, kBackSide, this);
    back->setObjectName(QStringLiteral("photoBrowserBack"));
    connect(back, &GlyphButton::clicked, this, &PhotoBrowser::leave);
    m_back = back;

    loadAround(m_currentIndex);
}

PhotoBrowser::~PhotoBrowser() = default;

QCoro::Task<> PhotoBrowser::open(QList<PhotoItem> items, int initialIndex)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window || !window->modalLayer()) {
        LogUtils::printLog(kPhotoBrowserTag, QStringLiteral("没有可用的窗口，无法打开图片浏览"), {}, LogLevel::warn);
        co_return;
    }
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::BottomSheet;
    options.maxHeightRatio = 1.0;
    options.barrierColor = Qt::black;
    options.barrierDismissible = false;
    auto *browser = new PhotoBrowser(std::move(items), initialIndex);
    auto presenting = window->modalLayer()->present(browser, options);
    co_await presenting;
}

ZoomableImageView *PhotoBrowser::buildPage(const PhotoItem &item)
{
    auto *page = new ZoomableImageView;
    // loadAround() starts nothing for an item without an address, so its page gets the failure
    // text here.
    if (item.filePath.isEmpty() && item.url.isEmpty())
        page->setFailed(QStringLiteral("没有图片地址"));
    return page;
}

void PhotoBrowser::loadAround(int index)
{
    // The page on show and its neighbours load; the rest wait until the user comes near.
    for (int i = index - 1; i <= index + 1; ++i) {
        // The flag is set when a load starts, not when it succeeds, so coming back to a page does
        // not request it again. Opening at 0 of five items loads 0 and 1; moving on to 1 adds only
        // 2.
        if (i < 0 || i >= m_items.size() || m_started[i])
            continue;
        m_started[i] = true;
        const PhotoItem &item = m_items[i];
        ZoomableImageView *page = pageAt(i);
        if (!item.filePath.isEmpty())
            page->loadFile(item.filePath);
        else if (!item.url.isEmpty())
            page->loadUrl(NetworkImageCache::resolveUrl(item.url));
    }
}

ZoomableImageView *PhotoBrowser::pageAt(int index) const
{
    return _controller->page(index);
}

QString PhotoBrowser::indicatorText() const
{
    if (m_items.size() <= 1)
        return {};
    return QStringLiteral("%1 / %2").arg(m_currentIndex + 1).arg(m_items.size());
}

void PhotoBrowser::pageChanged(int index)
{
    // The index goes first because indicatorText() reads it. The overlays are placed again after
    // the text, whose width can change, as from "9 / 10" to "10 / 10".
    m_currentIndex = index;
    m_indicator->setText(indicatorText());
    placeOverlays();
    loadAround(index);
    Q_EMIT currentIndexChanged(index);
}

void PhotoBrowser::leave()
{
    // Listeners hear of the leaving before the layer closes the browser, and also when there is no
    // window to close it on.
    Q_EMIT left();
    fw::AppWindow *window = fw::AppWindow::current();
    if (window && window->modalLayer())
        window->modalLayer()->close(this);
}

QSize PhotoBrowser::sizeHint() const
{
    return {1280, kFullHeightHint};
}

void PhotoBrowser::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void PhotoBrowser::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the children: the pager fills the browser and the overlays are placed over
    // it by hand.
    _controller->setGeometry(rect());
    placeOverlays();
}

void PhotoBrowser::placeOverlays()
{
    m_back->move(kBackLeft, kBackTop);
    m_back->raise();
    // The label must have its size for the new text before it is centred: 40 wide in a browser of
    // 1000, it goes to x = 480.
    m_indicator->adjustSize();
    m_indicator->move((width() - m_indicator->width()) / 2, height() - kIndicatorSpace - m_indicator->height());
    m_indicator->raise();
}
