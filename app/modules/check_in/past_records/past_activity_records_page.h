#pragma once

#include "modules/check_in/models/check_in_models.h"

#include <QWidget>

class PastActivityRecordsController;
class QVBoxLayout;

/// "挑战记录": the loading view, the list of challenges (pull-to-refresh), the error state with
/// "重试", or the empty state; a list already shown stays during and after a reload.
class PastActivityRecordsPage : public QWidget {
    Q_OBJECT
public:
    enum class Body { loading, list, error, empty };

    explicit PastActivityRecordsPage(QWidget *parent = nullptr);

    Body body() const { return m_body; }
    static QString _formatDateRange(const PastActivityStatus &record);
    static QString partStatusText(PartStatus status);
    static QWidget *_buildRecordCard(const PastActivityStatus &record, bool dark);

private:
    void rebuild();

    PastActivityRecordsController *m_controller = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_current = nullptr;
    Body m_body = Body::loading;
};
