/*
 * Shows one web address inside the app, or, where no web engine is available, a panel that offers
 * to open it in the browser. The constructor settles which of the two is used for the widget's
 * whole life; m_view stays null in the second case, and the other methods test for that. With an
 * engine, its load signals and setUrl both go through _setLoading, which keeps the overlay, the
 * progress and the loadingChanged signal in step.
 */
#include "modules/morphology/stress/views/gramota_web_view_widget.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/theme_watch.h"
#include "framework/platform/url_opener.h"
#include "framework/platform/web_view_factory.h"
#include "modules/morphology/views/morphology_card_parts.h"
#include "modules/webview/views/web_loading_overlay.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/glyph_icon.h"
#include "widgets/gradient_action_button.h"

#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString kGramotaTag = QStringLiteral("GramotaWebViewWidget");
} // namespace

GramotaWebViewWidget::GramotaWebViewWidget(QString url, QWidget *parent)
    : QWidget(parent), m_url(std::move(url)), m_stack(new QGridLayout(this))
{
    setObjectName(QStringLiteral("GramotaWebViewWidget"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    // Whether an engine can run was detected and logged once by the factory; here only its answer counts.
    if (fw::WebViewFactory::isAvailable())
        m_view = fw::WebViewFactory::create(this);
    if (!m_view) {
        m_isLoading = false;
        m_fallback = _buildFallback();
        m_stack->addWidget(m_fallback, 0, 0);
        // The panel's colours are fixed when it is built, so a theme change replaces it.
        // _buildFallback also points m_address at the new label, as the old one is deleted with
        // its panel.
        ThemeWatch::onThemeChanged(this, [this] {
            delete m_fallback;
            m_fallback = _buildFallback();
            m_stack->addWidget(m_fallback, 0, 0);
        });
        return;
    }
    m_stack->addWidget(m_view.get(), 0, 0);
    m_overlay = new WebLoadingOverlay;
    // Same grid cell as the view; added later, the overlay lies on top of it.
    m_stack->addWidget(m_overlay, 0, 0);
    connect(m_view.get(), &fw::WebView::loadStarted, this, [this] { _setLoading(true, 0); });
    // Passes the current loading flag on, so a progress report that arrives after the load has
    // finished does not bring the overlay back.
    connect(m_view.get(), &fw::WebView::loadProgress, this, [this](int percent) { _setLoading(m_isLoading, percent); });
    // The result is ignored: the overlay goes away after a failed load as well, and the last
    // progress is kept.
    connect(m_view.get(), &fw::WebView::loadFinished, this, [this](bool) { _setLoading(false, m_progress); });
    _setLoading(true, 0);
    if (!m_view->load(QUrl(m_url)))
        LogUtils::printLog(kGramotaTag, QStringLiteral(u"加载 URL 失败: ") + m_url, kGramotaTag, LogLevel::warn);
}

GramotaWebViewWidget::~GramotaWebViewWidget()
{
    // The view goes before the widgets around it, as the engine asks.
    m_view.reset();
}

void GramotaWebViewWidget::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    // Stored before the engine check, so the panel's label and its browser button use the new
    // address too.
    m_url = url;
    if (m_address)
        m_address->setText(m_url);
    if (!m_view)
        return;
    _setLoading(true, 0);
    // Waits for the next turn of the event loop. _load reads m_url when it runs, so after two
    // quick changes both queued calls load the newer address.
    QTimer::singleShot(0, this, [this] { _load(); });
}

void GramotaWebViewWidget::_load()
{
    if (!m_view || !isVisible())
        return;
    if (m_view->load(QUrl(m_url)))
        return;
    // No load is under way, so the overlay raised by setUrl is taken down here.
    _setLoading(false, 0);
    LogUtils::printLog(kGramotaTag, QStringLiteral(u"加载 URL 失败: ") + m_url, kGramotaTag, LogLevel::warn);
    if (isVisible())
        ToastUtils::showError(loadFailedText);
}

// Progress is held within 0 to 100, so 130 counts as 100. The signal goes out last and only when
// the flag flips: setUrl raises it, and the loadStarted that follows does not raise it twice.
void GramotaWebViewWidget::_setLoading(bool loading, int progress)
{
    const bool changed = loading != m_isLoading;
    m_isLoading = loading;
    m_progress = std::clamp(progress, 0, 100);
    if (m_overlay) {
        m_overlay->setProgress(m_progress);
        m_overlay->setVisible(loading);
    }
    if (changed)
        Q_EMIT loadingChanged(loading);
}

QWidget *GramotaWebViewWidget::_buildFallback()
{
    const bool dark = DesignTokens::isDark();
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("gramotaFallback"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(new GlyphIcon(Icons::open_in_browser, 48, DesignTokens::primary()), 0, Qt::AlignHCenter);
    QLabel *heading = MorphologyCardParts::label(
        QStringLiteral(u"请在浏览器中查看 Gramota 权威库"), 16, QFont::DemiBold, DesignTokens::mainText(dark));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    QLabel *detail = MorphologyCardParts::label(
        QStringLiteral(u"当前设备暂不支持在应用内显示网页"), 13, QFont::Normal, DesignTokens::secondaryText(dark));
    detail->setAlignment(Qt::AlignCenter);
    column->addWidget(detail);
    m_address = MorphologyCardParts::label(m_url, 12, QFont::Normal, DesignTokens::primary(), true);
    m_address->setObjectName(QStringLiteral("gramotaAddress"));
    m_address->setAlignment(Qt::AlignCenter);
    column->addWidget(m_address);
    auto *open = new GradientActionButton(QStringLiteral(u"在浏览器中打开"), 44, [this] { _openInBrowser(); });
    open->setMaximumWidth(280);
    column->addWidget(open, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return panel;
}

void GramotaWebViewWidget::_openInBrowser()
{
    // Strict parsing gives an invalid QUrl for a malformed address, where Qt's default mode would
    // try to repair it.
    const QUrl address(m_url, QUrl::StrictMode);
    // The browser gets web pages only.
    fw::UrlOpener &opener = fw::UrlOpener::instance();
    // The tests run left to right and stop at the first failure, so open is tried only after the
    // other two agree. Whichever fails, the user sees the same message.
    if (!fw::WebViewFactory::isAllowedUrl(address) || !opener.canOpen(address) || !opener.open(address))
        ToastUtils::showError(loadFailedText);
}
