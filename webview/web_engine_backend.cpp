/*
 * Creates an EngineWebView, owned by the given parent, for each request.
 */
#include "web_engine_backend.h"

#include "engine_web_view.h"

namespace fw {

WebView *WebEngineBackend::createView(QWidget *parent)
{
    return new EngineWebView(parent);
}

} // namespace fw
