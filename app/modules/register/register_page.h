#pragma once

#include <QPointer>
#include <QWidget>

class QStackedWidget;
class RegisterController;
class RegisterFormContent;
class RegisterNavigationBar;
class RegisterAgreementSection;
class RegisterSubmitButton;

/// The screen of "/register", a view of RegisterController. From 600 logical pixels wide a
/// centred 500-wide card; narrower, one scrolling column with the form in a card. Both layouts
/// show the same controller, so switching keeps the typed text and the picked avatar.
class RegisterPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideMinWidth = 600;
    static constexpr int cardWidth = 500;

    explicit RegisterPage(QWidget *parent = nullptr);

    bool isWideLayout() const;
    /// The form of the layout in use.
    RegisterFormContent *form() const;
    RegisterSubmitButton *submitButton() const;
    RegisterAgreementSection *agreementSection() const;
    RegisterNavigationBar *navigationBar() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Layout {
        QWidget *root = nullptr;
        RegisterNavigationBar *bar = nullptr;
        RegisterFormContent *form = nullptr;
        RegisterAgreementSection *agreement = nullptr;
        RegisterSubmitButton *submit = nullptr;
    };
    Layout RegisterContent();
    Layout buildWide();
    const Layout &current() const;

    QPointer<RegisterController> m_controller;
    QStackedWidget *m_layouts = nullptr;
    Layout m_phone;
    Layout m_wide;
};
