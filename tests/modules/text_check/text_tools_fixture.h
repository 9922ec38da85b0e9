#pragma once

#include "support/app_harness.h"

#include "base/http_utils.h"
#include "framework/container.h"
#include "modules/text_check/services/text_check_api_service.h"
#include "modules/translate/services/translate_api_service.h"
#include "support/fake_server.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace testsupport {

/// The application server as a loopback fake (no retries), a manual clock, the services of
/// start-up, a bare window that shows toasts, and both text clients registered as the bindings
/// would make them.
class TextToolsTest : public AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        // Each test starts later than the last, so the toasts' duplicate window of an earlier test
        // (kept by the process-wide toast utility) never swallows this one's first toast.
        static qint64 startMs = 1'700'000'000'000;
        startMs += 3'600'000;
        useManualClock(startMs);
        useOfflineProbe();
        startServices();
        quietUi();
        useFakeServer();
        if (withBareWindow)
            showBareWindow(QSize(420, 760));
        registerClients();
    }

    void registerClients()
    {
        fw::Container &c = fw::Container::instance();
        c.put(std::make_unique<TranslateApiService>(HttpUtils::instance()));
        c.put(std::make_unique<TextCheckApiService>(HttpUtils::instance()));
        atTearDown([] {
            fw::Container::instance().remove<TranslateApiService>({}, true);
            fw::Container::instance().remove<TextCheckApiService>({}, true);
        });
    }

    /// Past the toasts' duplicate window and the logger's throttle, so a case starts afresh.
    void nextCase()
    {
        collectToasts();
        m_reported = m_seenToasts.size();
        clock->clock.advance(6000);
        LogUtils::resetFilters();
    }
    /// The toasts shown since the last call (messages), removed from the window.
    QStringList newToasts()
    {
        collectToasts();
        QStringList out = m_seenToasts.mid(m_reported);
        m_reported = m_seenToasts.size();
        return out;
    }
    /// How many toasts said exactly `message` since the test began.
    int toasts(const QString &message)
    {
        collectToasts();
        return int(m_seenToasts.count(message));
    }

    static QByteArray body(const Json &json) { return QByteArray::fromStdString(json.dump()); }

    bool withBareWindow = true;

private:
    void collectToasts()
    {
        // A toast asked for after an answer lands on the next turn of the event loop.
        spinEvents(5);
        m_seenToasts += takeToastsFromWindow(false);
    }

    QStringList m_seenToasts;
    qsizetype m_reported = 0;
};

} // namespace testsupport
