#pragma once

#include <QPointer>
#include <QWidget>

class AuthAgreementRow;
class AuthSubmitButton;
class AuthTopBar;
class LoginCard;
class LoginController;
class QStackedWidget;

/// The screen of "/login". From 600 logical pixels wide it shows the whole e-mail sign-in card;
/// narrower, the app's title and one large button that opens EmailLoginPage. Both layouts are
/// views of the registered LoginController, so switching keeps what was typed.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideMinWidth = 600;
    static constexpr int cardWidth = 480;

    explicit LoginPage(QWidget *parent = nullptr);

    bool isWideLayout() const;
    LoginCard *wideCard() const { return m_card; }
    AuthSubmitButton *emailButton() const { return m_emailButton; }
    AuthAgreementRow *narrowAgreementRow() const { return m_narrowAgreement; }
    AuthTopBar *topBar() const { return m_narrowBar; }

    /// Registers a LoginController when none is, then pushes EmailLoginPage.
    static void openEmailLogin();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildNarrow();
    QWidget *buildWide();
    void chooseLayout();

    QPointer<LoginController> m_controller;
    QStackedWidget *m_layouts = nullptr;
    QWidget *m_narrow = nullptr;
    QWidget *m_wide = nullptr;
    AuthTopBar *m_narrowBar = nullptr;
    AuthSubmitButton *m_emailButton = nullptr;
    AuthAgreementRow *m_narrowAgreement = nullptr;
    LoginCard *m_card = nullptr;
};
