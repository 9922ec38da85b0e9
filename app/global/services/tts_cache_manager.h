#pragma once

#include "framework/lifecycle.h"

#include <QObject>
#include <QString>

/// The folder of synthesised speech ("tts_cache" in the documents folder).
class TtsCacheManager : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    explicit TtsCacheManager(QObject *parent = nullptr) : QObject(parent) {}

    static QString cacheDir();
    /// Creates the folder; a failure is logged.
    void onInit() override;
    /// Deletes and recreates the folder. False (logged) when that fails.
    bool clear();
};
