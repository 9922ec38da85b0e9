/*
 * Shows a web address inside the app, or a panel explaining why it can't. buildBody decides first:
 * a refused address or an engine known to be unavailable leads straight to showFallback; otherwise
 * the loading overlay goes up and attachView runs after its first paint. attachView prepares the
 * engine, creates the view under the overlay and connects its load signals to setProgress and
 * setLoading. The overlay, the view and the fallback share one grid cell, so stacking order and
 * visibility decide what is seen. The external browser action checks the address again for itself.
 */
#include "modules/webview/web_view_page.h"

#include "design/app_icon.h"
#include "design/app_theme.h"
#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "framework/first_paint.h"
#include "framework/platform/url_opener.h"
#include "framework/platform/web_view_factory.h"
#include "modules/webview/views/web_loading_overlay.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/app_bar_factory.h"
#include "widgets/gradient_action_button.h"
#include "widgets/optimized_frosted_glass.h"
#include "widgets/page_frame.h"
#include "widgets/unified_app_bar_button.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

const QString webViewPageTag = QStringLiteral("WebViewPage");
const QString cannotOpenText = QStringLiteral("无法打开链接，请使用外部浏览器打开");
const QString invalidAddressText = QStringLiteral("打开链接失败: 链接地址无效");

constexpr int fallbackWidth = 420;
constexpr int fallbackGlyph = 40;
constexpr int webViewPageHeadingSize = 17;
constexpr int webViewPageBodySize = 14;
constexpr int addressSize = 13;
constexpr int buttonHeight = 48;

QFont webViewPagePageFont(int pixelSize, int weight = QFont::Normal)
{
    QFont font;
    font.setFamilies(AppTheme::fontFamilies());
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

QLabel *webViewPageTextLabel(const QString &text, int size, int weight, const QColor &colour)
{
    auto *label = new QLabel(text);
    label->setFont(webViewPagePageFont(size, weight));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

/// A symbol in a soft primary disc, heading the panel shown instead of the web view.
class GlyphBadge : public QWidget {
    Q_OBJECT
public:
    explicit GlyphBadge(IconName glyph) : m_glyph(glyph)
    {
        // The disc is twice the glyph's size, 80 px around 40.
        setFixedSize(fallbackGlyph * 2, fallbackGlyph * 2);
        // A repaint is enough here, as paintEvent looks up the colours each time.
        ThemeWatch::onThemeChanged(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(DesignTokens::primary(), 0.12));
        p.drawEllipse(rect());
        const QRectF icon(
            width() / 2.0 - fallbackGlyph / 2.0, height() / 2.0 - fallbackGlyph / 2.0, fallbackGlyph, fallbackGlyph);
        AppIcon::paint(p, m_glyph, icon, DesignTokens::primary());
    }

private:
    IconName m_glyph;
};

} // namespace

// The arguments are moved into the members first, so the body must use url and title, not the
// emptied parameters.
WebViewPage::WebViewPage(QString address, QString pageTitle, QWidget *parent)
    : QWidget(parent), url(std::move(address)), title(std::move(pageTitle))
{
    setObjectName(QStringLiteral("WebViewPage"));
    auto *action = new UnifiedAppBarButton(
        Icons::open_in_browser, [this] { _openInExternalBrowser(); }, openInBrowserTooltip);
    m_browserAction = action;
    m_appBar = AppBarFactory::standard(title, { action });

    auto *body = new QWidget;
    framePage(this, m_appBar)->addWidget(body, 1);
    buildBody(body);
}

WebViewPage::~WebViewPage()
{
    // The view goes before the widgets around it, as the engine asks.
    m_webView.reset();
}

void WebViewPage::buildBody(QWidget *body)
{
    // One grid cell holds the layers: the view (or the fallback) under the overlay.
    m_stack = new QGridLayout(body);
    m_stack->setContentsMargins(0, 0, 0, 0);
    // Strict parsing rejects a malformed address instead of repairing it. The load and the browser
    // action parse the same way, so the address checked is the address opened.
    const QUrl address(url, QUrl::StrictMode);
    if (!fw::WebViewFactory::isAllowedUrl(address)) {
        LogUtils::printLog(webViewPageTag, QStringLiteral("已拒绝打开非 http(s) 地址: ") + url, QStringLiteral("load"),
            LogLevel::warn);
        showFallback(true);
        return;
    }
    // This shortcut applies only once detection has run. Before that the answer is unknown, and
    // attachView finds it out through prepare().
    if (fw::WebViewFactory::isDetected() && !fw::WebViewFactory::isAvailable()) {
        showFallback(false);
        return;
    }
    // The loading frame first: the engine's libraries load and its first view starts after it.
    m_overlay = new WebLoadingOverlay;
    m_stack->addWidget(m_overlay, 0, 0);
    // The page may be closed before the first paint, so the callback holds a guarded pointer
    // instead of this.
    QPointer<WebViewPage> self(this);
    fw::afterFirstPaint(m_overlay, [self] {
        if (self)
            fw::fireAndForget(self->attachView(), QStringLiteral("WebViewPage attach"));
    });
}

QCoro::Task<> WebViewPage::attachView()
{
    QPointer<WebViewPage> self(this);
    const bool available = co_await fw::WebViewFactory::prepare();
    // The page may have been destroyed during the wait, so self is tested before any member is
    // touched. The other two tests stop a second run from adding another view or panel.
    if (!self || m_webView || m_fallback)
        co_return;
    if (available)
        m_webView = fw::WebViewFactory::create(m_overlay->parentWidget());
    // Covers both an unavailable engine and a creation that returned nothing.
    if (!m_webView) {
        delete m_overlay;
        // setProgress and setLoading test this pointer, so it must not keep pointing at the
        // deleted overlay.
        m_overlay = nullptr;
        showFallback(false);
        co_return;
    }
    m_stack->addWidget(m_webView.get(), 0, 0);
    // The view was created later than the overlay and would otherwise cover it.
    m_overlay->raise();
    connect(m_webView.get(), &fw::WebView::loadStarted, this, [this] {
        setProgress(0);
        setLoading(true);
    });
    connect(m_webView.get(), &fw::WebView::loadProgress, this, [this](int percent) { setProgress(percent); });
    // The success flag is ignored: the overlay is lifted after a failed load as well, so it can't
    // stay up for ever.
    connect(m_webView.get(), &fw::WebView::loadFinished, this, [this](bool) { setLoading(false); });
    // Loading starts after the signals are connected, so that even an early loadStarted reaches
    // the overlay.
    m_webView->load(QUrl(url, QUrl::StrictMode));
    Q_EMIT webViewAttached();
}

// Runs at most once per page, as buildBody returns right after it and attachView checks
// m_fallback; the theme handler below is therefore registered only once.
void WebViewPage::showFallback(bool refused)
{
    m_fallback = buildFallback(refused);
    m_stack->addWidget(m_fallback, 0, 0);
    // Nothing would ever load: no endless loading overlay.
    m_isLoading = false;
    // The panel's text colours are set when it is built, so a new theme needs a new panel, made
    // for the same reason as the first.
    ThemeWatch::onThemeChanged(this, [this, refused] {
        delete m_fallback;
        m_fallback = buildFallback(refused);
        m_stack->addWidget(m_fallback, 0, 0);
    });
}

QWidget *WebViewPage::buildFallback(bool refused)
{
    const bool dark = DesignTokens::isDark();
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(12);
    column->addWidget(new GlyphBadge(refused ? Icons::info : Icons::open_in_browser), 0, Qt::AlignHCenter);
    const QString heading = refused ? QStringLiteral("此链接无法打开") : QStringLiteral("请在浏览器中查看此页面");
    const QString detail = refused ? QStringLiteral("只能打开 http 或 https 开头的网页地址")
                                   : QStringLiteral("当前设备暂不支持在应用内显示网页");
    column->addWidget(
        webViewPageTextLabel(heading, webViewPageHeadingSize, QFont::DemiBold, DesignTokens::mainText(dark)));
    column->addWidget(
        webViewPageTextLabel(detail, webViewPageBodySize, QFont::Normal, DesignTokens::secondaryText(dark)));
    QLabel *addressLabel = webViewPageTextLabel(url, addressSize, QFont::Normal, DesignTokens::primary());
    addressLabel->setObjectName(QStringLiteral("fallbackAddress"));
    // Lets the user select and copy the address, the one way left to use it elsewhere when it was
    // refused.
    addressLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(addressLabel);
    // A refused address gets no button, because _openInExternalBrowser applies the same test and
    // would turn it down too.
    if (!refused) {
        column->addSpacing(4);
        auto *open = new GradientActionButton(openInBrowserTooltip, buttonHeight, [this] { _openInExternalBrowser(); });
        open->setObjectName(QStringLiteral("fallbackOpenButton"));
        column->addWidget(open);
    }
    auto *card = new OptimizedFrostedGlass(inner);
    card->setMaximumWidth(fallbackWidth);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("webViewFallback"));
    auto *centre = new QVBoxLayout(panel);
    centre->setContentsMargins(16, 16, 16, 16);
    // With 2 parts of free height above and 3 below, the card sits a little over the middle: 500
    // spare pixels split into 200 and 300.
    centre->addStretch(2);
    // Side stretches centre the card and let it narrow with the window.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // The card takes nearly all the width until it reaches its maximum of 420; beyond that the
    // side stretches share the rest equally.
    row->addWidget(card, 100);
    row->addStretch(1);
    centre->addLayout(row);
    centre->addStretch(3);
    return panel;
}

void WebViewPage::setProgress(int percent)
{
    m_progress = std::clamp(percent, 0, 100);
    // The overlay is absent when the fallback is shown, but the value is still kept.
    if (m_overlay)
        m_overlay->setProgress(m_progress);
}

void WebViewPage::setLoading(bool loading)
{
    m_isLoading = loading;
    if (m_overlay)
        m_overlay->setVisible(loading);
}

void WebViewPage::_openInExternalBrowser()
{
    // Runs from a button click, and exceptions must not escape into Qt's event handling, so each
    // failure ends here as a log entry and a message.
    try {
        const QUrl address(url, QUrl::StrictMode);
        // Validity is tested before the scheme so that a malformed address gets its own message.
        // An empty address is invalid but carries no error text, hence the substitute wording.
        if (!address.isValid())
            throw std::invalid_argument(
                (address.errorString().isEmpty() ? QStringLiteral("empty address") : address.errorString())
                    .toStdString());
        // The browser gets web pages only, never a local file, a script or another program's scheme.
        if (!fw::WebViewFactory::isAllowedUrl(address)) {
            LogUtils::printLog(webViewPageTag, QStringLiteral("已拒绝在浏览器中打开非 http(s) 地址: ") + url,
                QStringLiteral("browser"), LogLevel::warn);
            ToastUtils::showError(cannotOpenText);
            return;
        }
        fw::UrlOpener &opener = fw::UrlOpener::instance();
        // open is tried only if canOpen agrees, and a refusal by either gives the same message.
        if (opener.canOpen(address) && opener.open(address))
            ToastUtils::showSuccess(QStringLiteral("已在浏览器中打开"));
        else
            ToastUtils::showError(cannotOpenText);
    } catch (const std::exception &e) {
        // The reason is the URL parser's English: it goes to the log, the learner reads the app's words.
        LogUtils::printLog(webViewPageTag, QStringLiteral("打开链接失败: ") + QString::fromUtf8(e.what()),
            QStringLiteral("browser"), LogLevel::warn);
        ToastUtils::showError(invalidAddressText);
    } catch (...) {
        LogUtils::printLog(
            webViewPageTag, QStringLiteral("打开链接失败: 未知错误"), QStringLiteral("browser"), LogLevel::warn);
        ToastUtils::showError(invalidAddressText);
    }
}

#include "web_view_page.moc"
