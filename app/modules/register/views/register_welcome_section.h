#pragma once

#include <QWidget>

/// Logo (72 wide, 56 on phones), "创建账号" and, on wide layouts, "开始您的俄语学习之旅".
class RegisterWelcomeSection : public QWidget {
    Q_OBJECT
public:
    explicit RegisterWelcomeSection(bool wide, QWidget *parent = nullptr);
};
