#pragma once

#include <QPixmap>
#include <QWidget>

/// The app logo in a rounded square; without the image, the primary-to-secondary gradient with a
/// white globe.
class AuthLogo : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *logoAsset = ":/lib/assets/images/app_logo_4x.jpg";

    explicit AuthLogo(int side, QWidget *parent = nullptr);
    bool imageLoaded() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_image;
};
