/*
 * Shows the report address in an embedded web view, or falls back to printing it as text and
 * passing a web address to the system browser. The constructor creates the content area, back box
 * and overlay, then buildContent picks the path; the view's signals or the fallback drive
 * setProgress and setLoading, which update the overlay. The page has no layout of its own, so
 * resizeEvent places and stacks the three children.
 */
#include "modules/annual_report/annual_report_web_view_page.h"

#include "design/app_icon.h"
#include "design/icons.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "framework/platform/url_opener.h"
#include "framework/platform/web_view.h"
#include "framework/platform/web_view_factory.h"
#include "global/services/annual_report_service.h"
#include "modules/webview/views/web_loading_overlay.h"
#include "utils/log_utils.h"
#include "widgets/plain_ui.h"
#include "widgets/tap_area.h"

#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace {

const QString pageTag = QStringLiteral("AnnualReportWebViewPage");

/// The 44 × 44 back box: black at 30 % with a white arrow.
class BackBox : public TapArea {
public:
    BackBox()
    {
        setObjectName(QStringLiteral("annualReportBack"));
        setFixedSize(44, 44);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(path, AnnualReportPalette::backScrim());
        AppIcon::paint(painter, Icons::arrow_back, QRectF(11, 11, 22, 22), QColor(Qt::white));
    }
};

} // namespace

AnnualReportWebViewPage::AnnualReportWebViewPage(QString url, int reportYear, QWidget *parent)
    : QWidget(parent), reportUrl(std::move(url)), year(reportYear)
{
    setObjectName(QStringLiteral("AnnualReportWebViewPage"));
    _annualReportService = fw::Container::instance().tryFind<AnnualReportService>();
    m_content = new QWidget(this);
    PlainUi::vbox(m_content);
    auto *back = new BackBox;
    back->setParent(this);
    back->onTap = [] { fw::Navigator::instance().back(); };
    m_back = back;
    m_overlay = new WebLoadingOverlay(this);
    m_overlay->setObjectName(QStringLiteral("annualReportOverlay"));
    // Runs last because its fallback calls setProgress and setLoading at once, and both use
    // m_overlay.
    buildContent();
}

AnnualReportWebViewPage::~AnnualReportWebViewPage()
{
    // addWidget made the view a child of m_content while the unique_ptr owns it too, so it must be
    // gone before QWidget's destructor deletes the children; otherwise it would be deleted twice.
    m_webView.reset();
}

void AnnualReportWebViewPage::buildContent()
{
    const QUrl address(reportUrl, QUrl::StrictMode);
    const bool web = fw::WebViewFactory::isAllowedUrl(address);
    if (web && fw::WebViewFactory::isAvailable()) {
        m_webView = fw::WebViewFactory::create(m_content);
        if (m_webView) {
            m_content->layout()->addWidget(m_webView.get());
            connect(m_webView.get(), &fw::WebView::loadProgress, this, [this](int p) { setProgress(p); });
            // The success flag is ignored: a failed load must lift the overlay too, since it
            // covers the back box.
            connect(m_webView.get(), &fw::WebView::loadFinished, this, [this](bool) { setLoading(false); });
            connect(m_webView.get(), &fw::WebView::navigationRefused, this, [this] { setLoading(false); });
            // Starts after the connections are made, so no early signal is missed.
            m_webView->load(address);
            return;
        }
    }
    // Reached when there is no engine, when create returns null, or when the address is not
    // allowed.
    QLabel *note = PlainUi::label(reportUrl, 13, QFont::Normal, AnnualReportPalette::addressText(), Qt::AlignCenter, true);
    note->setObjectName(QStringLiteral("annualReportAddress"));
    m_content->layout()->addWidget(note);
    if (web) {
        m_openedInBrowser = fw::UrlOpener::instance().open(address);
        LogUtils::printLog(pageTag, QStringLiteral("无内置网页视图，已交给系统浏览器: ") + QString::number(year),
            QStringLiteral("browser"));
    } else {
        LogUtils::printLog(
            pageTag, QStringLiteral("年度报告地址不是网页地址，未打开"), QStringLiteral("refused"), LogLevel::warn);
    }
    setProgress(100);
    setLoading(false);
}

void AnnualReportWebViewPage::setProgress(int percent)
{
    // 130 becomes 100 and -5 becomes 0. Reaching 100 does not hide the overlay; setLoading(false)
    // does that.
    m_progress = std::clamp(percent, 0, 100);
    m_overlay->setProgress(m_progress);
}

void AnnualReportWebViewPage::setLoading(bool loading)
{
    m_loading = loading;
    m_overlay->setVisible(loading);
}

void AnnualReportWebViewPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(background));
}

void AnnualReportWebViewPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_content->setGeometry(rect());
    m_back->move(16, 8);
    m_overlay->setGeometry(rect());
    // Stacking from bottom to top is content, back box, overlay, so the web view cannot cover the
    // back box.
    m_content->lower();
    m_back->raise();
    m_overlay->raise();
}
