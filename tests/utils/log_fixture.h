/*
 * Keeps log tests apart although LogUtils and LogWriteUtils hold state for the whole process: both
 * are reset before and after each test, and the observer set in between fills the two lists. A
 * derived fixture that overrides SetUp or TearDown has to call the base version, and a test that
 * sets its own observer replaces the recording.
 */
#pragma once

#include "framework/clock.h"
#include "support/test_env.h"
#include "utils/log_utils.h"
#include "utils/log_write_utils.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>

/// A fresh ZORVIK_HOME, a fresh writer and filters, a manual clock, and a record of every message
/// that reached the writer as "tag|secTag|message".
class LogFixture : public ::testing::Test {
protected:
    static qint64 localMs(int y, int mo, int d, int h, int mi, int s)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toMSecsSinceEpoch();
    }

    void SetUp() override
    {
        home = testenv::freshZorvikHome();
        LogWriteUtils::getIns().resetForTests();
        LogUtils::resetFilters();
        LogUtils::setObserver([this](const QString &tag, const QString &message, const QString &secTag, LogLevel level) {
            seen << tag + QLatin1Char('|') + secTag + QLatin1Char('|') + message;
            levels << level;
        });
    }

    void TearDown() override
    {
        // The observer captures this fixture, so it has to go before the fixture is destroyed.
        LogUtils::setObserver({});
        LogUtils::resetFilters();
        LogWriteUtils::getIns().resetForTests();
    }

    QString supportDir() const { return QDir(home).filePath(QStringLiteral("support")); }
    QString logDir() const { return QDir(supportDir()).filePath(QStringLiteral("log")); }

    static QString readAll(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<missing %1>").arg(path);
        return QString::fromUtf8(file.readAll());
    }

    fw::ScopedManualClock scoped{localMs(2025, 3, 3, 9, 5, 7)};
    // Refers into the member above, which must therefore stay declared first.
    fw::ManualClock &clock = scoped.clock;
    QString home;
    QStringList seen;
    QList<LogLevel> levels;
};
