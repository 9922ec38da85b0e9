#pragma once

#include "base/http_utils.h"
#include "support/app_harness.h"
#include "support/log_capture.h"
#include "utils/toast_utils.h"

#include <QByteArray>

#include <optional>

namespace testsupport {

/// A loopback morphology server (through ZORVIK_MORPH_BASE_URL), a manual clock, no retries and a
/// bare window that shows toasts.
class MorphServerTest : public AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        useOfflineProbe();
        quietUi();
        morph.emplace();
        const QByteArray saved = qgetenv("ZORVIK_MORPH_BASE_URL");
        qputenv("ZORVIK_MORPH_BASE_URL", morph->baseUrl().toUtf8());
        atTearDown([this, saved] {
            qputenv("ZORVIK_MORPH_BASE_URL", saved);
            morph.reset();
        });
        showBareWindow(QSize(420, 760));
    }

    /// The toasts shown since the last call; the clock moves past the duplicate window, and the
    /// failure episode is forgotten, so the next case may show the same toast again.
    QStringList takeToasts()
    {
        const QStringList shown = takeToastsFromWindow(false);
        clock->clock.advance(6000);
        ToastUtils::forgetLastToast();
        return shown;
    }

    int morphRequests(const QString &path) const { return morph->requestCount("GET", path); }

    std::optional<FakeServer> morph;
};

} // namespace testsupport
