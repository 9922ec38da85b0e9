#pragma once

#include "framework/container.h"
#include "global/secure_token_store.h"
#include "global/user_manager.h"
#include "support/app_harness.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/sp_service.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <memory>

/// A fresh data folder with the preferences store registered and the token store loaded, the
/// way start-up leaves them. `restart` keeps the files and builds everything again.
class SessionTest : public testsupport::AppHarness {
protected:
    void SetUp() override
    {
        useFreshDataRoot();
        start();
        atTearDown([this] { stop(); });
    }

    void start()
    {
        startPrefs();
        loadTokenStore();
    }

    void stop() { stopServices(); }

    void restart()
    {
        stop();
        start();
    }

    SpService &sp() { return fw::Container::instance().find<SpService>(); }

    static QString tokenFileText()
    {
        QFile file(SecureTokenStore::filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll());
    }
};
