#include "modules/learning_record/controllers/learning_record_controller.h"

#include "global/session_handoffs.h"

void LearningRecordController::registerSessionHandoffs()
{
    SessionHandoffRegistry::instance().registerDeletion<LearningRecordController>(
        SessionHandoffRegistry::deleteLearningRecord, true);
}
