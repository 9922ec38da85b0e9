#pragma once

#include "framework/platform/web_view.h"

#include <QObject>

namespace fw {

/// The module's entry: the plugin instance WebViewFactory loads.
class WebEngineBackend : public QObject, public WebViewBackend {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZORVIK_WEBVIEW_BACKEND_IID)
    Q_INTERFACES(fw::WebViewBackend)
public:
    WebView *createView(QWidget *parent) override;
};

} // namespace fw
