#pragma once

#include "widgets/account/auth_top_bar.h"

/// Back arrow and the "已有账号? " "立即登录" pill, which pushes "/login".
class RegisterNavigationBar : public AuthTopBar {
    Q_OBJECT
public:
    explicit RegisterNavigationBar(QWidget *parent = nullptr);
};
