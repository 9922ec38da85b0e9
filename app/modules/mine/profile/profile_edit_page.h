#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class ProfileEditController;
class QAbstractButton;
class QStackedWidget;

/// The screen of "/mine/profile-edit": the signed-in user's profile as an edit form (avatar, name,
/// gender, phone, e-mail), the read-only account data with the inviter binding and the learning
/// streak, and the account-security entries. From 600 logical pixels wide the cards stand in two
/// columns. All state lives in the registered ProfileEditController.
class ProfileEditPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideMinWidth = 600;
    static constexpr int wideMaxWidth = 1000;

    explicit ProfileEditPage(QWidget *parent = nullptr);

    bool isWideLayout() const { return m_wide; }
    QAbstractButton *saveButton() const { return m_save; }
    /// The body in use: the loader, the error state or the form.
    QWidget *currentBody() const;
    QWidget *errorState() const { return m_error; }
    QWidget *form() const { return m_form; }

    /// The inviter binding is offered while fewer than 24 whole hours have passed since registration.
    static bool canShowBindInviteSource(const std::optional<QDateTime> &createdAt);
    /// What the gender selector shows for `code`: the server option's name and icon text, else
    /// the built-in fallback for 0, 1 and 2, else "未知".
    static QPair<QString, QString> genderDisplay(const ProfileEditController &controller, int code);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void syncBody();
    void rebuildForm();
    QWidget *buildCards(bool wide);
    QWidget *buildAvatarCard();
    QWidget *buildBasicCard();
    QWidget *buildContactCard();
    QWidget *buildAccountCard();
    QWidget *buildSecurityCard();
    QWidget *buildGenderSelector();
    QWidget *buildEmailField();
    QWidget *buildUserDetailsSection();
    QWidget *buildBindInviteSourceSection();
    QWidget *buildErrorState();
    void navigateToChangeEmail();

    QPointer<ProfileEditController> m_controller;
    QAbstractButton *m_save = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_error = nullptr;
    QWidget *m_formHost = nullptr;
    QPointer<QWidget> m_form;
    bool m_wide = false;
    bool m_formBuilt = false;
};
