#pragma once

#include <QWidget>

class QLineEdit;

/// The "开发者入口" dialog: one obscured field for the six-digit access code. It checks nothing
/// itself; "确认" and the Enter key hand the text over, "取消" asks to close.
class DeveloperAccessDialog : public QWidget {
    Q_OBJECT
public:
    explicit DeveloperAccessDialog(QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void submitted(const QString &text);
    void cancelled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLineEdit *m_field = nullptr;
};
