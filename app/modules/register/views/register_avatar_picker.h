#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class RegisterController;

/// "头像" with a "可选" tag; an 88-pixel circle with the picked picture (or the generated
/// default avatar of the nickname), a camera badge; "选择图片" and, while a picture is chosen, "清除".
class RegisterAvatarPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int avatarSize = 88;

    explicit RegisterAvatarPicker(RegisterController *controller, QWidget *parent = nullptr);
    QWidget *avatarCircle() const { return m_circle; }
    QAbstractButton *chooseButton() const { return m_choose; }
    QAbstractButton *clearButton() const { return m_clear; }
    /// Whether the circle shows the picked picture (false: default avatar or the undecodable sign).
    bool showsPicture() const;

private:
    void sync();

    QPointer<RegisterController> m_controller;
    QWidget *m_circle = nullptr;
    QAbstractButton *m_choose = nullptr;
    QAbstractButton *m_clear = nullptr;
};
