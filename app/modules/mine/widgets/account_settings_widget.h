#pragma once

#include <QWidget>

/// The "账号" section of the study settings: the account deletion card, whose tap or "开始"
/// button opens "/delete-account-flow" on top of the current screen.
class AccountSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit AccountSettingsWidget(QWidget *parent = nullptr);
};
