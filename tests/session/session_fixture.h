/*
 * Lets tests watch the log and run against session state that is built anew for each of them.
 * SessionTest sets the token store variable and a fresh home, then start() registers the
 * preferences store and loads the tokens; stop() writes the tokens out and drops the shared
 * objects. Calling restart() in between keeps the home, so a test can check what survives on disk.
 */
#pragma once

#include "framework/container.h"
#include "global/secure_token_store.h"
#include "global/user_manager.h"
#include "support/run_task.h"
#include "support/test_env.h"
#include "utils/log_utils.h"
#include "utils/sp_service.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

/// Every log line that passes the logger's filters while it lives.
class SessionLog {
public:
    struct Line {
        QString tag;
        QString message;
        QString secTag;
        LogLevel level;
    };

    SessionLog()
    {
        // Filters left by an earlier test would keep lines from the observer.
        LogUtils::resetFilters();
        // The observer holds `this`, so the object must not move, hence the deleted copies, and
        // the destructor has to take the observer away again.
        LogUtils::setObserver([this](const QString &tag, const QString &message, const QString &secTag, LogLevel level) {
            lines.append(Line{tag, message, secTag, level});
        });
    }
    ~SessionLog() { LogUtils::setObserver({}); }
    SessionLog(const SessionLog &) = delete;
    SessionLog &operator=(const SessionLog &) = delete;

    // Counts messages that start with the text, while contains() finds it anywhere in a message.
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const Line &l : lines)
            n += l.message.startsWith(prefix) ? 1 : 0;
        return n;
    }
    bool contains(const QString &text) const
    {
        for (const Line &l : lines) {
            if (l.message.contains(text))
                return true;
        }
        return false;
    }
    /// Messages of `tag`, in order.
    QStringList messages(const QString &tag) const
    {
        QStringList out;
        for (const Line &l : lines) {
            if (l.tag == tag)
                out << l.message;
        }
        return out;
    }
    void clear()
    {
        lines.clear();
        LogUtils::resetFilters();
    }

    QList<Line> lines;
};

/// A fresh data folder with the preferences store registered and the token store loaded, the
/// way start-up leaves them. `restart` keeps the files and builds everything again.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before start(), which loads the token store.
        qputenv("ZORVIK_TOKEN_STORE", "file");
        home = testenv::freshZorvikHome();
        start();
    }

    void TearDown() override { stop(); }

    void start()
    {
        // Initialised before it is registered, so whoever finds it in the container gets a store
        // that is ready.
        auto store = std::make_unique<SpService>();
        runTask(store->init());
        fw::Container::instance().put<SpService>(std::move(store));
        runTask(SecureTokenStore::instance().load());
    }

    void stop()
    {
        // The order matters: tokens are written out and pending events run while the objects still
        // exist, and only then are they dropped. Without the flush, restart() could load an older
        // token file.
        runTask(SecureTokenStore::instance().flush());
        testsupport::spinEvents(0);
        fw::Container::instance().reset();
        UserManager::resetInstance();
        SecureTokenStore::resetInstance();
    }

    void restart()
    {
        stop();
        start();
    }

    // Do not keep the reference across restart(), which registers a new store.
    SpService &sp() { return fw::Container::instance().find<SpService>(); }

    // Returns an empty string for a missing file as well as for an empty one.
    static QString tokenFileText()
    {
        QFile file(SecureTokenStore::filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll());
    }

    QString home;
};
