#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class RegisterController;

/// Collapsed: the link "我有邀请码 (选填)". Expanded: "邀请码 (选填)" with "收起", the input and
/// the note "您和邀请人都将获得奖励". Collapsing keeps the text.
class RegisterInvitationField : public QWidget {
    Q_OBJECT
public:
    RegisterInvitationField(RegisterController *controller, bool wide, QWidget *parent = nullptr);
    bool isExpanded() const;
    QLabel *expandLink() const { return m_expand; }
    QLabel *collapseLink() const { return m_collapse; }
    QLineEdit *input() const { return m_input; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    QPointer<RegisterController> m_controller;
    QWidget *m_collapsed = nullptr;
    QWidget *m_expanded = nullptr;
    QLabel *m_expand = nullptr;
    QLabel *m_collapse = nullptr;
    QLineEdit *m_input = nullptr;
};
