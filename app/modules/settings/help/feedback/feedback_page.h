#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class FeedbackController;
class QAbstractButton;
class QLineEdit;
class QPlainTextEdit;

/// The feedback form: the kind of feedback, the text (required, at most 1000 characters), an
/// optional contact and the submit button. A view of the shared FeedbackController, so what was
/// typed survives leaving the page until a submission succeeds.
class FeedbackPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxContentLength = 1000;

    explicit FeedbackPage(QWidget *parent = nullptr);

    QPlainTextEdit *contentInput() const { return m_content; }
    QLineEdit *contactInput() const { return m_contact; }
    QAbstractButton *submitButton() const { return m_submit; }
    /// The four category chips in order.
    QList<QAbstractButton *> chips() const { return m_chips; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void syncChips();
    void syncSubmit();

    QPointer<FeedbackController> m_controller;
    QPlainTextEdit *m_content = nullptr;
    QLineEdit *m_contact = nullptr;
    QAbstractButton *m_submit = nullptr;
    QList<QAbstractButton *> m_chips;
    QWidget *m_chipRow = nullptr;
};
