#pragma once

#include "support/app_harness.h"

#include "base/http_utils.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "global/services/stress/stress_service.h"
#include "support/fake_server.h"
#include "support/run_task.h"
#include "utils/toast_utils.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <optional>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '[' << texts.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace testsupport {

/// Loopback morphology and stress servers (through ZORVIK_MORPH_BASE_URL and
/// ZORVIK_STRESS_BASE_URL, the connectivity probe on localhost), fresh preferences, a theme
/// service, a manual clock, no retries and a bare window that shows toasts.
class WordToolsTest : public AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        useManualClock();
        useOfflineProbe();
        startServices();
        quietUi();
        morph.emplace();
        stress.emplace();
        setVariable("ZORVIK_MORPH_BASE_URL", morph->baseUrl().toUtf8());
        setVariable("ZORVIK_STRESS_BASE_URL", stress->baseUrl().toUtf8());
        setVariable("ZORVIK_PROBE_HOST", "localhost");
        setVariable("ZORVIK_GRAMOTA_HOST", "portal.example");
        atTearDown([this] {
            // A lookup a test left on its way would hold its words for the next test: let it end.
            const bool settled = testsupport::waitUntil([this] {
                if (StressService::lookupsOnTheirWay() == 0)
                    return true;
                clock->clock.advance(100);
                return false;
            });
            EXPECT_TRUE(settled) << StressService::lookupsOnTheirWay() << " stress lookups never ended";
            morph.reset();
            stress.reset();
        });
        // A test that shows pages shows its own window instead: the app has one window at a time.
        if (withBareWindow)
            showBareWindow(QSize(420, 760));
    }

    /// Past the toasts' duplicate window, and out of any failure episode, so the same toast may
    /// show again.
    void nextCase()
    {
        collectToasts();
        clock->clock.advance(6000);
        ToastUtils::forgetLastToast();
    }
    /// How many toasts said exactly `message` since the test began.
    int toasts(const QString &message)
    {
        collectToasts();
        return int(m_seenToasts.count(message));
    }
    int morphRequests(const QString &path) const { return morph->requestCount("GET", path); }

    std::optional<FakeServer> morph;
    std::optional<FakeServer> stress;
    bool withBareWindow = true;

private:
    void collectToasts() { m_seenToasts += takeToastsFromWindow(false); }

    QStringList m_seenToasts;
};

} // namespace testsupport
