#pragma once

#include "support/app_harness.h"

#include "app_pages.h"
#include "base/http_utils.h"
#include "config/api.h"
#include "config/routes.h"
#include "framework/app_window.h"
#include "framework/clock.h"
#include "framework/container.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "framework/platform/system_color_scheme.h"
#include "framework/route_scopes.h"
#include "framework/toast_layer.h"
#include "global/secure_token_store.h"
#include "global/services/theme_service.h"
#include "global/user_manager.h"
#include "modules/dev/dev_controller.h"
#include "modules/dev/dev_page.h"
#include "support/app_services.h"
#include "support/clock_pump.h"
#include "support/fake_server.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/image_picker.h"
#include "utils/log_utils.h"
#include "utils/log_write_utils.h"
#include "utils/share_utils.h"
#include "widgets/toasts/toast_bar.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <memory>
#include <optional>

using testsupport::FakeServer;
using testsupport::Response;

/// Records what was shared instead of touching the clipboard or the file manager.
class RecordingShare : public ShareBackend {
public:
    explicit RecordingShare(QList<QStringList> *files) : m_files(files) { }
    QString shareText(const QString &, const QString &) override { return QStringLiteral("ok"); }
    QString shareFiles(const QStringList &files, const QString &, const QString &) override
    {
        m_files->append(files);
        return QStringLiteral("ok");
    }

private:
    QList<QStringList> *m_files;
};

/// A shown window on the app's route table over a fresh data folder and preferences, the
/// application server as a loopback fake, on a manual clock that `pump` moves on.
class DevToolsFixture : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        static qint64 start = 1'770'000'000'000;
        start += 3'600'000;
        useManualClock(start);
        useFreshDataRoot(false);
        LogWriteUtils::getIns().resetForTests();
        qputenv("ZORVIK_TOKEN_STORE", "file");
        SecureTokenStore::resetInstance();
        UserManager::resetInstance();
        prefs = &startPrefs();
        startTheme();
        atTearDown([] {
            testsupport::spinEvents(0);
            fw::Container::instance().reset();
            ImagePicker::setPickOverride({});
            qunsetenv("ZORVIK_DEV_BASE_URL");
            qunsetenv("ZORVIK_TOKEN_STORE");
            UserManager::resetInstance();
            SecureTokenStore::resetInstance();
            LogWriteUtils::getIns().resetForTests();
            LogUtils::resetFilters();
        });
        useOfflineProbe();
        // Both servers the page switches between at loopback ports nobody listens on: a call a
        // button starts fails at once instead of looking up the real hosts.
        setVariable("ZORVIK_API_BASE_URL", "http://127.0.0.1:9");
        if (!qEnvironmentVariableIsSet("ZORVIK_DEV_BASE_URL"))
            qputenv("ZORVIK_DEV_BASE_URL", "http://127.0.0.1:9/dev");
        Api::baseUrl = Api::defaultBaseUrl();
        ShareUtils::setBackend(std::make_unique<RecordingShare>(&shared));
        atTearDown([] {
            ShareUtils::setBackend(nullptr);
            Api::baseUrl = Api::defaultBaseUrl();
        });
        quietUi(false);
        showWindow(AppPages::pages() + AppPages::developerPages(), QSize(480, 900));
        atTearDown([this] {
            if (window && window->modalLayer())
                window->modalLayer()->dismissAll();
        });
        replaceAll(QStringLiteral("/blank"));
    }

    DevPage *openDev()
    {
        fw::fireAndForget(nav().toNamed(Routes::dev), QStringLiteral("test open"));
        pump([] { return qobject_cast<DevPage *>(nav().currentPage()) != nullptr; });
        return qobject_cast<DevPage *>(nav().currentPage());
    }

    template <typename Pred> bool pump(Pred pred, int wallLimitMs = 15000)
    {
        return testsupport::pumpUntil(clock->clock, pred, wallLimitMs);
    }

    /// Lets queued work (microtasks, view rebuilds) run.
    void settle(int turns = 20)
    {
        for (int i = 0; i < turns; ++i) {
            testsupport::spinEvents(1);
            clock->clock.advance(5);
        }
    }

    /// Clicks the list's button labelled `label` (the list may have been rebuilt meanwhile).
    bool press(DevPage *page, const QString &label)
    {
        QAbstractButton *b = page->button(label);
        if (!b)
            return false;
        b->click();
        return true;
    }

    SpService *prefs = nullptr;
    QList<QStringList> shared;
};
