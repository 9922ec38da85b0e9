#pragma once

#include "widgets/rounded_panel.h"

#include <QLabel>
#include <QPointer>

class QVBoxLayout;

/// The rounded panel of the profile, account and help screens: card colour, soft shadow, radius
/// 20; with a title it starts with a short accent bar in the primary colour and the bold title.
class ProfileCard : public RoundedPanel {
    Q_OBJECT
public:
    explicit ProfileCard(const QString &title = {}, QWidget *parent = nullptr);

    /// Where the content goes, under the title.
    QVBoxLayout *body() const { return m_body; }

private:
    /// Fill, border, shadow and title colour of the current theme.
    void applyLook();

    QVBoxLayout *m_body = nullptr;
    QPointer<QLabel> m_title;
};
