#pragma once

#include "framework/lifecycle.h"

#include <QString>

/// The app-wide holder of the per-user study settings (keys start with the user id).
class StudySettingsController : public fw::Controller {
    Q_OBJECT
public:
    using fw::Controller::Controller;

    void onInit() override;

    /// Loads the settings of the user now signed in. Never throws.
    void reloadSettingsForNewUser();

    /// Whose settings are loaded.
    QString loadedUserId() const { return m_userId; }

private:
    QString m_userId;
};
