#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

/// The text of one form input, owned by a controller so that the text outlives the screens that
/// show it (several screens may show the same input).
class TextInputController : public QObject {
    Q_OBJECT
public:
    explicit TextInputController(QObject *parent = nullptr) : QObject(parent) {}

    QString text() const { return m_text; }
    void setText(const QString &text);
    void clear() { setText({}); }

    /// Keeps `edit` and this input in step both ways for as long as both live.
    void bind(QLineEdit *edit);

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    QString m_text;
};
