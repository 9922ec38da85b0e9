#pragma once

#include "framework/lifecycle.h"

#include <QObject>
#include <QPointer>

class SpService;

/// The learning milestones. The milestone table arrives with the statistics feature; until then
/// nothing unlocks.
class LearningMilestoneService : public QObject, public fw::Lifecycle {
    Q_OBJECT
public:
    explicit LearningMilestoneService(SpService *prefs, QObject *parent = nullptr);

    SpService *prefs() const { return m_prefs; }

private:
    QPointer<SpService> m_prefs;
};
