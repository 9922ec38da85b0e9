#pragma once

#include <QFont>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace fw {
struct RouteContext;
}
class SplashController;
class QPainter;

/// The first screen: the logo card, the product name over a short bar and the slogan, centred
/// on the page background, with a rights line at the bottom. Logo, name and slogan ease towards
/// the controller's scale and opacity; once the controller is gone they stand at full size.
class SplashPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int logoSide = 120;
    static constexpr qreal logoRadius = 30;
    static constexpr int logoGap = 40;
    static constexpr int sloganGap = 16;
    static constexpr int footerBottom = 40;
    static constexpr int easeMs = 800;
    static constexpr int sloganEaseMs = 1000;
    static const QString productName;
    static const QString slogan;

    /// Looks up (and so creates) the splash controller and builds the page on it.
    static QWidget *build(const fw::RouteContext &context);

    explicit SplashPage(SplashController *controller, QWidget *parent = nullptr);
    ~SplashPage() override;

    /// Off: the page jumps to each new value at once (tests, renders).
    static void setAnimationsEnabled(bool enabled);

    /// What the page paints now.
    qreal shownScale() const;
    qreal shownLogoOpacity() const;
    /// The slogan's font as painted: its script face once the group has started to show.
    QFont shownSloganFont() const { return m_sloganFont; }
    /// Where the logo card was last painted, in the page's coordinates (at full scale).
    QRectF logoRect() const;
    /// The rights line of the current year.
    static QString footerText();
    /// The fonts of the name, the slogan and the rights line: the first installed family of each
    /// list alone (all of the list when none is installed).
    static QFont nameFont();
    static QFont sloganFont();
    static QFont footerFont();

private:
    friend class SplashCanvas;
    void paintCanvas(QPainter &p, const QRect &area);
    /// The logo, the name with its bar and the slogan, centred as one group.
    void paintGroup(QPainter &p, const QRect &area, bool dark, qreal nameOpacity, qreal sloganOpacity);
    void paintFooter(QPainter &p, const QRect &area, bool dark);
    bool logoShows() const;
    void follow();
    void animateTo(QVariantAnimation &animation, qreal target, int ms, QEasingCurve curve);
    void paintLogo(QPainter &p, const QRectF &box, bool dark);
    bool isDark() const;

    QPointer<SplashController> m_controller;
    QWidget *m_canvas = nullptr;
    QRectF m_logoBox;
    QFont m_nameFont;
    QFont m_sloganFont;
    bool m_sloganFontChosen = false;
    QFont m_footerFont;
    QVariantAnimation m_scale;
    QVariantAnimation m_logoOpacity;
    QVariantAnimation m_nameOpacity;
    QVariantAnimation m_sloganOpacity;
};
