/*
 * Shows one web page under a loading overlay, or a short notice where no web view can be made.
 * Setting an address turns the overlay on and queues the load for the next event-loop turn; the
 * view's signals, a load refused on the spot or the timeout then turn it off. These paths go
 * through _setLoading, so the flag, the progress and the overlay stay in step. Each timeout
 * carries the value of a counter, and raising the counter makes it void.
 */
#include "modules/dictionary/widgets/qianyix_webview_widget.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/clock.h"
#include "framework/platform/web_view.h"
#include "framework/platform/web_view_factory.h"
#include "modules/dictionary/widgets/dictionary_palette.h"
#include "modules/morphology/views/morphology_card_parts.h"
#include "modules/webview/views/web_loading_overlay.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/glyph_icon.h"

#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

QianyiXWebViewWidget::QianyiXWebViewWidget(QString url, QWidget *parent)
    : QWidget(parent), m_url(std::move(url)), m_stack(new QGridLayout(this))
{
    setObjectName(QStringLiteral("QianyiXWebViewWidget"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    if (fw::WebViewFactory::isAvailable())
        m_view = fw::WebViewFactory::create(this);
    if (!m_view) {
        // The flag starts as true, and without a view no signal would clear it.
        m_isLoading = false;
        m_fallback = _buildFallback();
        m_stack->addWidget(m_fallback, 0, 0);
        return;
    }
    m_stack->addWidget(m_view.get(), 0, 0);
    m_overlay = new WebLoadingOverlay;
    // Shares the grid cell with the view and is added after it, so it lies on top.
    m_stack->addWidget(m_overlay, 0, 0);
    connect(m_view.get(), &fw::WebView::loadStarted, this, [this] { _setLoading(true, 0); });
    // Passes the current flag on, so progress that arrives after a timeout doesn't bring the
    // overlay back.
    connect(m_view.get(), &fw::WebView::loadProgress, this, [this](int percent) { _setLoading(m_isLoading, percent); });
    connect(m_view.get(), &fw::WebView::loadFinished, this, [this](bool ok) {
        _cancelLoadingTimeout();
        // A failed load keeps the last progress instead of jumping to 100.
        _setLoading(false, ok ? 100 : m_progress);
        if (!ok) {
            LogUtils::printLog(logTag, QStringLiteral(u"加载 URL 失败: ") + m_url, logTag, LogLevel::warn);
            if (isVisible() && !_isBkrsUrl())
                ToastUtils::showError(loadFailedText);
        }
    });
    _setLoading(true, 0);
    QTimer::singleShot(0, this, [this] { _loadUrl(); });
}

QianyiXWebViewWidget::~QianyiXWebViewWidget()
{
    _cancelLoadingTimeout();
    // The layout has made the view a child of this widget too; deleting it through its owner takes
    // it off the child list, so QWidget doesn't delete it again.
    m_view.reset();
}

bool QianyiXWebViewWidget::_isBkrsUrl() const
{
    const bool bkrs = m_url.toLower().contains(QStringLiteral("bkrs"));
    if (bkrs)
        LogUtils::printLog(logTag, QStringLiteral(u"检测到 BKRS 链接: ") + m_url);
    return bkrs;
}

void QianyiXWebViewWidget::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    if (!m_view)
        return;
    // Voids the old page's timeout now, as it could otherwise fire before the queued load arms its
    // own and end the new loading state.
    _cancelLoadingTimeout();
    _setLoading(true, 0);
    QTimer::singleShot(0, this, [this] { _loadUrl(); });
}

void QianyiXWebViewWidget::_loadUrl()
{
    if (!m_view)
        return;
    _startLoadingTimeout();
    if (m_view->load(QUrl(m_url))) {
        LogUtils::printLog(logTag, QStringLiteral(u"加载URL: ") + m_url);
        return;
    }
    _cancelLoadingTimeout();
    _setLoading(false, 0);
    LogUtils::printErrorStack(QStringLiteral(u"加载 URL 失败: ") + m_url, QString(), logTag);
    if (isVisible() && !_isBkrsUrl())
        ToastUtils::showError(loadFailedText);
}

void QianyiXWebViewWidget::_startLoadingTimeout()
{
    // From 0, a start gives 1 and a cancel makes the counter 2, so the callback holding 1 finds a
    // mismatch and does nothing.
    const quint64 timeout = ++m_timeout;
    m_timedOut = false;
    fw::Clock::instance().singleShot(loadTimeoutMs, this, [this, timeout] {
        if (timeout != m_timeout || !m_isLoading)
            return;
        m_timedOut = true;
        _setLoading(false, m_progress);
        LogUtils::printLog(logTag, QStringLiteral(u"加载超时: ") + m_url, logTag, LogLevel::warn);
        if (isVisible() && !_isBkrsUrl())
            ToastUtils::showError(loadFailedText);
    });
}

void QianyiXWebViewWidget::_cancelLoadingTimeout()
{
    ++m_timeout;
}

void QianyiXWebViewWidget::_setLoading(bool loading, int progress)
{
    m_isLoading = loading;
    m_progress = std::clamp(progress, 0, 100);
    if (m_overlay) {
        m_overlay->setProgress(m_progress);
        m_overlay->setVisible(loading);
    }
}

QWidget *QianyiXWebViewWidget::_buildFallback()
{
    const bool dark = DesignTokens::isDark();
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("qianyixFallback"));
    auto *column = new QVBoxLayout(panel);
    column->addStretch(1);
    column->addWidget(new GlyphIcon(Icons::language, 48, DictionaryPalette::secondaryText(dark)), 0, Qt::AlignHCenter);
    QLabel *text = MorphologyCardParts::label(QStringLiteral(u"当前设备暂不支持在应用内显示网页词典"), 14,
        QFont::Normal, DictionaryPalette::secondaryText(dark));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    // With the 1 above, spare height is split one to two: 300 px puts 100 above the notice and 200
    // below.
    column->addStretch(2);
    return panel;
}
