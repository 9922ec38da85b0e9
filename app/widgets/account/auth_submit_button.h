#pragma once

#include <QAbstractButton>

class ButtonLoading;

/// The full-width gradient button of the account forms: a white label, or a small white loading
/// indicator while its action runs.
class AuthSubmitButton : public QAbstractButton {
    Q_OBJECT
public:
    AuthSubmitButton(const QString &label, int height, QWidget *parent = nullptr);
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    /// A button beside a field (send the code): `least` wide, wider when its label needs it at the
    /// text scale.
    void setLeastWidth(int least);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QFont labelFont() const;

    ButtonLoading *m_spinner = nullptr;
    bool m_loading = false;
    int m_height;
    int m_leastWidth = 0;
};
