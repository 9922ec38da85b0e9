#pragma once
#include "modules/annual_report/annual_report_palette.h"

#include <QString>
#include <QWidget>

#include <memory>

class AnnualReportService;
class QLabel;
class WebLoadingOverlay;
namespace fw {
class WebView;
}

/// The annual report of one year, full screen on a dark background: the report in the in-app
/// web view, a back button at the top left, and the loading overlay (progress in per cent and a
/// bar) over both while it loads. Without a web engine a web address goes to the system browser
/// and the overlay clears, so the back button works; an address that is not a web address is
/// shown as text and never opened.
class AnnualReportWebViewPage : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb background = AnnualReportPalette::background;

    AnnualReportWebViewPage(QString reportUrl, int year, QWidget *parent = nullptr);
    ~AnnualReportWebViewPage() override;

    const QString reportUrl;
    const int year;

    bool isLoading() const { return m_loading; }
    int progress() const { return m_progress; }
    WebLoadingOverlay *loadingOverlay() const { return m_overlay; }
    QWidget *backButton() const { return m_back; }
    fw::WebView *webView() const { return m_webView.get(); }
    /// Whether the address went to the system browser (no engine here).
    bool openedInBrowser() const { return m_openedInBrowser; }
    AnnualReportService *annualReportService() const { return _annualReportService; }

    void setProgress(int percent);
    void setLoading(bool loading);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildContent();

    AnnualReportService *_annualReportService = nullptr;
    std::unique_ptr<fw::WebView> m_webView;
    QWidget *m_content = nullptr;
    QWidget *m_back = nullptr;
    WebLoadingOverlay *m_overlay = nullptr;
    bool m_loading = true;
    int m_progress = 0;
    bool m_openedInBrowser = false;
};
