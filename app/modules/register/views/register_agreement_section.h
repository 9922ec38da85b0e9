#pragma once

#include "widgets/account/auth_agreement_row.h"

class RegisterController;

/// The agreement row on RegisterController: the box shows and toggles `isAgreed`.
class RegisterAgreementSection : public AuthAgreementRow {
    Q_OBJECT
public:
    explicit RegisterAgreementSection(RegisterController *controller, QWidget *parent = nullptr);
};
