#pragma once

#include <QWidget>

/// The logo of the agreement page: the app logo in a square with corners a quarter of its side
/// and a soft glow in the primary colour.
class TermsLogo : public QWidget {
    Q_OBJECT
public:
    explicit TermsLogo(int side, QWidget *parent = nullptr);

    int side() const { return m_side; }
    /// Where the logo itself sits inside the glow.
    QRect logoRect() const { return QRect(m_glow, m_glow, m_side, m_side); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_side;
    int m_glow;
};
