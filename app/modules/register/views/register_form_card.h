#pragma once

#include <QWidget>

/// The rounded card that holds the form on phones (and the whole column on wide windows).
class RegisterFormCard : public QWidget {
    Q_OBJECT
public:
    explicit RegisterFormCard(QWidget *content, QWidget *parent = nullptr);
    QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_content;
};
