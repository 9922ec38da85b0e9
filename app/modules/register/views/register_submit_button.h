#pragma once

#include "widgets/account/auth_submit_button.h"

#include <QPointer>

class RegisterController;

/// "立即注册": a loader replaces the label while a registration runs.
class RegisterSubmitButton : public AuthSubmitButton {
    Q_OBJECT
public:
    RegisterSubmitButton(RegisterController *controller, bool wide, QWidget *parent = nullptr);
};
