#pragma once

#include "framework/lifecycle.h"
#include "framework/observable.h"

#include <QObject>
#include <QString>

/// The application's lifecycle state: "resumed" while the app is active, "inactive", "hidden" or
/// "paused" otherwise, following the window system from its initialisation on.
class AppLifecycleService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    explicit AppLifecycleService(QObject *parent = nullptr) : QObject(parent) {}

    fw::Observable<QString> state{QStringLiteral("resumed")};
    bool isResumed() const { return state.value() == QLatin1String("resumed"); }

    void onInit() override;
    static QString stateName(Qt::ApplicationState state);
};
