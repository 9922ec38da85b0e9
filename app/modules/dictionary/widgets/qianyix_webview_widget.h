#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QGridLayout;
class WebLoadingOverlay;
namespace fw {
class WebView;
}

/// One web-dictionary page (QianyiX or BKRS) in an embedded view, shared by both web tabs: a new
/// address reloads it on the next event-loop turn while shown, the loading flag and progress
/// follow the page, and a page still loading after `loadTimeoutMs` stops its overlay and tells the
/// user. Where no web view can run (detected once by the factory) it shows a short notice.
class QianyiXWebViewWidget : public QWidget {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("QianyiXWebViewWidget");
    static inline const QString loadFailedText = QStringLiteral(u"加载页面失败，请稍后重试");
    static constexpr qint64 loadTimeoutMs = 20000;

    explicit QianyiXWebViewWidget(QString url, QWidget *parent = nullptr);
    ~QianyiXWebViewWidget() override;

    void setUrl(const QString &url);
    QString url() const { return m_url; }
    bool isLoading() const { return m_isLoading; }
    int progress() const { return m_progress; }
    bool hasTimedOut() const { return m_timedOut; }
    fw::WebView *webViewController() const { return m_view.get(); }
    QWidget *fallbackPanel() const { return m_fallback; }
    bool _isBkrsUrl() const;

private:
    void _loadUrl();
    void _startLoadingTimeout();
    void _cancelLoadingTimeout();
    void _setLoading(bool loading, int progress);
    QWidget *_buildFallback();

    QString m_url;
    std::unique_ptr<fw::WebView> m_view;
    QGridLayout *m_stack;
    QPointer<WebLoadingOverlay> m_overlay;
    QPointer<QWidget> m_fallback;
    bool m_isLoading = true;
    int m_progress = 0;
    bool m_timedOut = false;
    quint64 m_timeout = 0;
};
