#pragma once

#include "modules/mine/models/feature_service.h"

#include <QList>
#include <QWidget>

#include <functional>

/// The "功能服务" panel: the personal centre's tiles four to a row on a glass panel. The last row
/// keeps four equal slots, so its tiles line up with the rows above. A tap on a tile hands its
/// `id` to `onServiceTap`.
class FeatureServicesGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int columns = 4;

    FeatureServicesGrid(
        QList<FeatureService> services, std::function<void(const QString &)> onServiceTap, QWidget *parent = nullptr);

    const QList<FeatureService> &services() const { return m_services; }
    /// The tile showing `id`, or null.
    QWidget *tile(const QString &id) const;
    int rowCount() const { return int((m_services.size() + columns - 1) / columns); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *_buildServiceItem(const FeatureService &service, bool large);

    QList<FeatureService> m_services;
    std::function<void(const QString &)> m_onServiceTap;
};
