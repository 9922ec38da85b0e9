#pragma once

#include "framework/observable.h"
#include "modules/walkman/models/walkman_config.h"

#include <QObject>

#include <QCoroTask>

class SpService;

/// Holds the walkman's settings record and keeps it under "walkman_config".
class WalkmanConfigManager : public QObject {
    Q_OBJECT
public:
    static inline const QString storageKey = QStringLiteral("walkman_config");

    explicit WalkmanConfigManager(QObject *parent = nullptr);

    fw::Observable<WalkmanConfig> config;

    /// Publishes the stored record; a missing, undecodable or wrongly typed one keeps the current.
    void loadConfig();
    /// Completes with the store's answer.
    QCoro::Task<bool> saveConfig();
    /// Publishes `next` and saves it; "设置已保存" once the store confirmed, an error toast when it
    /// did not.
    void updateConfig(WalkmanConfig next);

private:
    QCoro::Task<> _saveAndConfirm();
};
