#pragma once

#include "widgets/rounded_panel.h"

class GradientCircle;
class QLabel;

/// The card of a feature that is not built yet: a badge, the feature's name, a "即将上线" chip and
/// a short note; with `withBack` a button that goes back (or home when nothing is beneath).
class ComingSoonCard : public RoundedPanel {
    Q_OBJECT
public:
    ComingSoonCard(QString featureName, bool withBack, QWidget *parent = nullptr);

    QString featureName() const { return m_featureName; }

private:
    void restyle();

    QString m_featureName;
    GradientCircle *m_badge = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_chip = nullptr;
    QLabel *m_body = nullptr;
};
