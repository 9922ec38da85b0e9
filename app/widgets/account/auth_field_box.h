#pragma once

#include <QFont>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;

/// One labelled input of the account forms: the label above, then a rounded box (radius 16,
/// one-pixel border, white or faintly white in dark mode) holding an optional leading icon, the
/// input and optional trailing controls.
class AuthFieldBox : public QWidget {
    Q_OBJECT
public:
    AuthFieldBox(const QString &label, QWidget *content, int boxHeight, QWidget *parent = nullptr);

    void setLeading(QWidget *icon);
    void addTrailing(QWidget *control);
    QLabel *label() const { return m_label; }
    QWidget *box() const { return m_box; }

    /// A borderless one-line input in the forms' text and hint styles.
    static QLineEdit *makeInput(const QString &hint, QWidget *parent = nullptr);
    static QFont inputFont();
    /// Drops every character but the digits 0-9 from what is typed or pasted.
    static void admitDigitsOnly(QLineEdit *edit);

private:
    QLabel *m_label = nullptr;
    QWidget *m_box = nullptr;
    QHBoxLayout *m_row = nullptr;
    int m_contentIndex = 0;
};
