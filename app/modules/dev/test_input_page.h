#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

/// A bare text field and button for trying text entry (input-method composition included) on the
/// running platform. Every change logs the whole text under "test_inut_page"; the button only logs.
/// A press anywhere else on the page takes the focus from the field.
class TestInputPage : public QWidget {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("test_inut_page");

    explicit TestInputPage(QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QPushButton *submitButton() const { return m_submit; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    /// The theme's colours on the page, the caption and the field; again after every theme change.
    void applyTheme();

    QLabel *m_caption = nullptr;
    QLineEdit *m_field = nullptr;
    QPushButton *m_submit = nullptr;
};
