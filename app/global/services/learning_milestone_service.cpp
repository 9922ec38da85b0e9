#include "global/services/learning_milestone_service.h"

#include "utils/sp_service.h"

LearningMilestoneService::LearningMilestoneService(SpService *prefs, QObject *parent) : QObject(parent), m_prefs(prefs) {}
