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
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ButtonLoading *m_spinner = nullptr;
    bool m_loading = false;
    int m_height;
};
