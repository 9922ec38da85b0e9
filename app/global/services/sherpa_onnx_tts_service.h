#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"

#include <QObject>

/// The offline voices. This build has no voice models, so the service never becomes ready.
class SherpaOnnxTtsService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    explicit SherpaOnnxTtsService(QObject *parent = nullptr) : QObject(parent) {}

    fw::Observable<bool> isInitialized{false};
    /// Forgets cached offline speech; nothing is cached while no voice exists.
    void clearCache() {}
};
