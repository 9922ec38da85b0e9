#pragma once

#include "framework/platform/app_icon_badge.h"

#include <QList>
#include <QString>

namespace fw {

/// An icon badge whose support answer tests set; records every count it was given.
class FakeAppIconBadge : public AppIconBadge {
public:
    bool isSupported() override;
    void setCount(int count) override;

    bool supported = true;
    /// Non-empty: the support check throws it.
    QString supportFailure;
    /// Non-empty: setting a count throws it.
    QString setFailure;

    int supportCalls = 0;
    QList<int> counts;
};

} // namespace fw
