#pragma once

#include <QAbstractButton>
#include <QColor>

class ProgressSpinner;

/// The full-width submit button of the feedback sheets: accent fill with a white label, grey when
/// disabled, a white spinner in place of the label while a submission runs (then disabled too).
class FeedbackSubmitButton : public QAbstractButton {
    Q_OBJECT
public:
    FeedbackSubmitButton(const QString &label, QColor accent, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    ProgressSpinner *spinner() const { return m_spinner; }

    QSize sizeHint() const override { return {200, 50}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QColor m_accent;
    bool m_busy = false;
    ProgressSpinner *m_spinner = nullptr;
};
