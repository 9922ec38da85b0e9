#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class AccountIconButton;

/// The pill at the top right of the account screens: a question and a link in the primary
/// colour ("没有账号? " "立即注册").
class AuthSwitchPill : public QAbstractButton {
    Q_OBJECT
public:
    AuthSwitchPill(const QString &question, const QString &link, QWidget *parent = nullptr);
    QString question() const { return m_question; }
    QString link() const { return m_link; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont textFont() const;
    QString m_question;
    QString m_link;
};

/// A back arrow at the left and an AuthSwitchPill at the right.
class AuthTopBar : public QWidget {
    Q_OBJECT
public:
    AuthTopBar(const QString &question, const QString &link, std::function<void()> onBack, std::function<void()> onSwitch,
               QWidget *parent = nullptr);
    AccountIconButton *backButton() const { return m_back; }
    AuthSwitchPill *pill() const { return m_pill; }

private:
    AccountIconButton *m_back = nullptr;
    AuthSwitchPill *m_pill = nullptr;
};
