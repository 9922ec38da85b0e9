#pragma once

#include <QPointer>
#include <QWidget>

class ExImage;
class ProfileEditController;

/// The avatar block of the profile editor: the saved avatar in a 100-pixel circle (the generated
/// avatar when there is none) inside a thin ring with a camera badge. A tap on the ring or the
/// badge starts the avatar change; a tap on the picture opens it in the photo viewer. While an
/// avatar is processed a dark circle with a small loader covers the picture.
class ProfileAvatarCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int pictureSide = 100;
    static constexpr int blockSide = 124;

    explicit ProfileAvatarCard(ProfileEditController *controller, QWidget *parent = nullptr);

    ExImage *picture() const { return m_picture; }
    QWidget *uploadOverlay() const { return m_overlay; }
    /// The avatar block (ring and badge) in this widget's coordinates.
    QRect blockRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void sync();
    void place();

    QPointer<ProfileEditController> m_controller;
    ExImage *m_picture = nullptr;
    QWidget *m_overlay = nullptr;
    QString m_shownAvatar;
};
