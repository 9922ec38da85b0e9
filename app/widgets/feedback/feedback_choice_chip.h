#pragma once

#include <QAbstractButton>
#include <QColor>

/// One choice chip of the word sheet's error types. Checked: bold accent text, a 1.5 px accent
/// border and the accent at 20% as fill; otherwise plain text on a light fill.
class FeedbackChoiceChip : public QAbstractButton {
    Q_OBJECT
public:
    FeedbackChoiceChip(const QString &label, QColor accent, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont chipFont() const;
    QColor m_accent;
};
