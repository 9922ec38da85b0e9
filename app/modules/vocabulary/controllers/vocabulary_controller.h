#pragma once

#include "base/bean/learning_record_bean.h"
#include "framework/lifecycle.h"
#include "framework/observable.h"
#include "modules/vocabulary/models/learning_mode.h"

#include <QHash>
#include <QList>
#include <QString>

#include <QCoroTask>

/// The wordbooks tab's controller: per-mode caches of the user's learning records.
class VocabularyController : public fw::Controller {
    Q_OBJECT
public:
    using fw::Controller::Controller;

    /// Drops every per-mode cache so the current mode loads afresh. Never throws.
    QCoro::Task<> refreshData();
    /// The mode the tab learns in.
    fw::Observable<LearningMode> currentMode{LearningMode::traditional};
    /// Makes `mode` current; the same mode again only logs. Its book list loads with the tab.
    QCoro::Task<> switchLearningMode(LearningMode mode);
    /// Forgets everything of the previous user. Never throws.
    void resetForUserSwitch();
    /// Hands the sign-in service the tab's reset (sign-out) and refresh (sign-in) steps; they act
    /// on the registered controller, when there is one.
    static void registerSessionHandoffs();

    int cachedModeCount() const { return int(m_recordsByMode.size()); }
    bool isRemovingWordbook() const { return m_isRemovingWordbook; }

private:
    QHash<QString, QList<LearningRecordBean>> m_recordsByMode;
    QList<LearningRecordBean> m_userWordbookRecords;
    QHash<QString, double> m_progressByBook;
    bool m_isRemovingWordbook = false;
};
