#pragma once

#include <QPixmap>
#include <QWidget>

/// The logo of the agreement page: the app logo, cover-fitted into a square with corners a
/// quarter of its side and a soft glow in the primary colour; without the image, a primary
/// gradient tile with a white book at half the side.
class TermsLogo : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *logoAsset = ":/lib/assets/images/app_logo_4x.jpg";

    explicit TermsLogo(int side, QWidget *parent = nullptr);

    int side() const { return m_side; }
    bool imageLoaded() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_side;
    int m_glow;
    QPixmap m_image;
};
