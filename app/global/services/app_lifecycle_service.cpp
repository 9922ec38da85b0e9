#include "global/services/app_lifecycle_service.h"

#include <QGuiApplication>

QString AppLifecycleService::stateName(Qt::ApplicationState s)
{
    switch (s) {
    case Qt::ApplicationActive:
        return QStringLiteral("resumed");
    case Qt::ApplicationInactive:
        return QStringLiteral("inactive");
    case Qt::ApplicationHidden:
        return QStringLiteral("hidden");
    case Qt::ApplicationSuspended:
        return QStringLiteral("paused");
    }
    return QStringLiteral("resumed");
}

void AppLifecycleService::onInit()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    // A window that never became active (no window manager, offscreen) still counts as resumed.
    if (app->applicationState() != Qt::ApplicationInactive)
        state.set(stateName(app->applicationState()));
    connect(app, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState s) { state.set(stateName(s)); });
}
