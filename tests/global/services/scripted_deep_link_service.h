#pragma once

#include "global/services/deep_link_service.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <stdexcept>

/// The real service with its navigation recorded; it navigates for real unless told to fail.
class ScriptedDeepLinkService : public DeepLinkService {
    Q_OBJECT
public:
    using DeepLinkService::DeepLinkService;

    /// Route reported instead of the navigator's (empty: the navigator's).
    QString routeOverride;
    bool failReplace = false;
    bool failOpen = false;

    QStringList replaced;
    QList<QPair<QString, QVariant>> opened;

protected:
    QString currentRoute() const override
    {
        return routeOverride.isEmpty() ? DeepLinkService::currentRoute() : routeOverride;
    }
    void replaceStack(const QString &route) override
    {
        replaced << route;
        if (failReplace)
            throw std::runtime_error("navigator refused");
        DeepLinkService::replaceStack(route);
    }
    void open(const QString &route, const QVariant &arguments) override
    {
        opened.append({route, arguments});
        if (failOpen)
            throw std::runtime_error("route refused");
        DeepLinkService::open(route, arguments);
    }
};
