#pragma once

#include <QWidget>

/// The app logo in a square with corners a quarter of its side.
class AuthLogo : public QWidget {
    Q_OBJECT
public:
    explicit AuthLogo(int side, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
