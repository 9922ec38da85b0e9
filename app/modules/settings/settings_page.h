#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class MarketingPosterToggleWidget;
class SettingsController;
class SettingsSwitch;

/// The page of "/settings": profile, language, dark mode, marketing poster and about entries, the
/// version line and the account button at the bottom. Every action goes to SettingsController.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget *parent = nullptr);

    /// Each word's first letter upper-cased, the rest lower-cased ("edit profile" → "Edit Profile").
    static QString titleCase(const QString &text);
    /// "V" + version + two spaces + build number.
    static QString versionLine();

    QString darkModeText() const;
    SettingsSwitch *darkModeSwitch() const { return m_darkSwitch; }
    QPushButton *accountButton() const { return m_account; }
    QLabel *versionLabel() const { return m_version; }

private:
    void refresh();

    QLabel *m_darkText = nullptr;
    SettingsSwitch *m_darkSwitch = nullptr;
    QWidget *m_darkIcon = nullptr;
    QPushButton *m_account = nullptr;
    QLabel *m_version = nullptr;
    QPointer<SettingsController> m_controller;
};
