#pragma once

#include "modules/listening_training/services/listening_training_service.h"

/// Today's words of a wordbook for the dictation, through the study-plan client (a failure is an
/// empty page).
QCoro::Task<ListeningWordsPage> fetchListeningWords(
    QString wordbookId, bool review, QString learningMode, int page, int pageSize);
