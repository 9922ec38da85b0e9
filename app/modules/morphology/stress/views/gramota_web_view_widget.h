#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QGridLayout;
class QLabel;
class WebLoadingOverlay;
namespace fw {
class WebView;
}

/// One outside web page in an embedded view, with a loading flag and a progress value (0 on
/// creation and on each new address, no time-out) and a loading overlay while it loads. Where no
/// web view can run, it shows the address with a button that opens it in the browser instead;
/// the factory has already logged why, once.
class GramotaWebViewWidget : public QWidget {
    Q_OBJECT
public:
    static inline const QString loadFailedText = QStringLiteral(u"加载页面失败，请稍后重试");

    explicit GramotaWebViewWidget(QString url, QWidget *parent = nullptr);
    ~GramotaWebViewWidget() override;

    /// A rebuild with `url`: a different address is loaded on the next event-loop turn while the
    /// widget is shown.
    void setUrl(const QString &url);
    QString url() const { return m_url; }

    bool isLoading() const { return m_isLoading; }
    int progress() const { return m_progress; }
    fw::WebView *webViewController() const { return m_view.get(); }
    QWidget *fallbackPanel() const { return m_fallback; }

Q_SIGNALS:
    void loadingChanged(bool loading);

private:
    void _load();
    void _setLoading(bool loading, int progress);
    QWidget *_buildFallback();
    void _openInBrowser();

    QString m_url;
    std::unique_ptr<fw::WebView> m_view;
    QGridLayout *m_stack = nullptr;
    QPointer<WebLoadingOverlay> m_overlay;
    QPointer<QWidget> m_fallback;
    QPointer<QLabel> m_address;
    bool m_isLoading = true;
    int m_progress = 0;
};
