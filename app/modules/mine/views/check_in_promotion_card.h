#pragma once

#include "modules/check_in/models/check_in_models.h"

#include <QWidget>

#include <functional>

class QLabel;

/// The check-in row of the user card: an orange trophy tile, the activity's name and description
/// (or the challenge's own texts) and the pill "去打卡". The whole row is one tap target opening
/// "/check-in" with the status.
class CheckInPromotionCard : public QWidget {
    Q_OBJECT
public:
    CheckInPromotionCard(ActivityStatus activityStatus, bool darkStyle, QWidget *parent = nullptr);

    static QString titleFor(const ActivityStatus &status);
    static QString descriptionFor(const ActivityStatus &status);

    QLabel *titleLabel() const { return m_title; }
    QLabel *descriptionLabel() const { return m_description; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ActivityStatus m_status;
    bool m_dark;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
};
