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

    /// As wide as it may be, so its wrapped note is laid out for that width.
    QSize sizeHint() const override;
    /// Layouts ask with their own width; the card is never wider than its maximum.
    int heightForWidth(int width) const override;

    /// A row that centres the card and gives it the width it may take (alignment flags would
    /// lay its wrapped note out for the wrong width).
    QLayout *centredRow();

private:
    void restyle();

    QString m_featureName;
    GradientCircle *m_badge = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_chip = nullptr;
    QLabel *m_body = nullptr;
};
