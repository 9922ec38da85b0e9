#pragma once

#include <QColor>
#include <QPlainTextEdit>
#include <QWidget>

class QLabel;

/// A filled multi-line field of the feedback sheets: at most `maxLines` visible lines, at most
/// `maxLength` characters (longer input is cut there), a character counter under it.
class FeedbackTextArea : public QWidget {
    Q_OBJECT
public:
    FeedbackTextArea(const QString &hint, QColor accent, int maxLength = 500, int maxLines = 6,
                     QWidget *parent = nullptr);

    QString text() const { return m_edit->toPlainText(); }
    void setText(const QString &text) { m_edit->setPlainText(text); }
    void clear() { m_edit->clear(); }
    QPlainTextEdit *editor() const { return m_edit; }
    QLabel *counter() const { return m_counter; }
    int maxLength() const { return m_maxLength; }

Q_SIGNALS:
    void textChanged();

private:
    void enforceLimit();

    QPlainTextEdit *m_edit = nullptr;
    QLabel *m_counter = nullptr;
    int m_maxLength;
};

/// The style sheet of a filled feedback field (`selector` is the widget class).
QString feedbackFieldStyle(const QString &selector, QColor accent);
