#pragma once

#include "framework/platform/web_view.h"

#include <QCoroTask>

#include <memory>

class QUrl;
class QWidget;

namespace fw {

/// Builds in-app web views from the engine module (webview.so beside app.so), which is loaded on
/// first use and never at start-up. Whether the engine can run is detected once and logged once;
/// where it cannot, isAvailable() is false and create() returns null, and pages take their form
/// without a web view.
///
/// ZORVIK_WEBVIEW=off switches the engine off; ZORVIK_WEBVIEW_MODULE names another module file.
class WebViewFactory {
public:
    static bool isAvailable();
    /// Whether isAvailable() answers without loading the engine: it was looked for already, or it
    /// is switched off or its module is missing (which this finds).
    static bool isDetected();
    /// Looks for the engine without holding the UI thread: the module and the engine's libraries
    /// are loaded (mapped, relocated, their initialisers run) on a pool thread, then taken on this
    /// thread; completes with isAvailable(). Calls made while a load runs share it. The engine's
    /// own start (its profile and helper process) stays on the UI thread, where Qt WebEngine
    /// requires it, when the first view is created.
    static QCoro::Task<bool> prepare();
    /// A view parented to `parent`, or null when the engine cannot run. Delete it before its parent
    /// goes (keep the pointer in the parent) or release it to the parent.
    static std::unique_ptr<WebView> create(QWidget *parent = nullptr);

    /// http or https with a host: the only addresses a view shows or a browser is handed.
    static bool isAllowedUrl(const QUrl &url);

    /// Switches the engine off or back on in this process (settings, tests); forgets the last
    /// detection.
    static void setEnabled(bool enabled);
    /// Forgets the last detection so that the next call detects again.
    static void resetDetection();
    /// Why the engine cannot run; empty while it can or before detection.
    static QString unavailableReason();
    /// Where the engine module is looked for.
    static QString modulePath();

    /// Called by the engine module when it cannot run at all (its helper process dies before any
    /// page has loaded): later create() calls return null.
    static void reportEngineFailure(const QString &reason);
};

} // namespace fw
