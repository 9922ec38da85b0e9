#pragma once

#include "design/icon_name.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class CachedLayer;
class QHBoxLayout;

enum class AppBarStyle { home, standard, simple };
QString appBarStyleText(AppBarStyle style); ///< "AppBarStyle.<name>"

/// The fields of an app bar; pages get one through AppBarFactory.
struct UnifiedAppBarFields {
    QString title;
    AppBarStyle style = AppBarStyle::standard;
    bool hideBackButton = false;
    std::function<void()> onLeadingPressed; ///< replaces going back
    QList<QWidget *> actions; ///< owned; at the right end, in order
    std::function<void()> onLogoTap; ///< home look
    std::function<void()> onAvatarTap; ///< home look
    QWidget *leading = nullptr; ///< owned; standard look: shown in the leading box
    QWidget *bottom = nullptr; ///< owned; stacked under the bar
    IconName titleIcon; ///< standard look: drawn before the title
};

/// The page header in one of three looks. The standard and home looks sit in a rounded,
/// translucent panel 16 from the sides and 8 from the top and bottom of an 80-high bar; the
/// simple look is a plain bar with a centred title. Height: 80 plus the bottom's height.
/// The standard and home looks restyle on theme changes.
class UnifiedAppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 80;

    explicit UnifiedAppBar(UnifiedAppBarFields fields, QWidget *parent = nullptr);

    const QString &title() const { return m_fields.title; }
    AppBarStyle barStyle() const { return m_fields.style; }
    bool hideBackButton() const { return m_fields.hideBackButton; }
    QWidget *bottom() const { return m_fields.bottom; }
    QWidget *avatar() const { return m_avatar; }
    IconName titleIcon() const { return m_fields.titleIcon; }
    /// An icon before the title in the title's colour (standard look); none: the title alone.
    void setTitleIcon(IconName icon);

    /// Whether the standard look shows its leading box.
    bool hasLeadingBox() const;
    /// Rectangles of the interactive parts and of the title, in the bar's coordinates (empty
    /// when the look has none).
    QRect leadingRect() const;
    QRect titleRect() const;
    QRect logoRect() const;
    QRect avatarRect() const;

    /// Runs the back action: `onLeadingPressed`, else one route back (simple look: "/home"
    /// when there is nothing to go back to).
    void triggerLeading();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return { 0, sizeHint().height() }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void layoutParts();
    /// The bar as it looks behind its child widgets: panel, shadow, leading box, logo, title.
    void paintLook(QPainter &p) const;
    void paintPanelLook(QPainter &p) const;
    void paintSimpleLook(QPainter &p) const;
    QRect panelRect() const;
    QRect contentRect() const;
    static void run(const std::function<void()> &fn, const char *what);

    UnifiedAppBarFields m_fields;
    QPointer<QWidget> m_actionsBox;
    QPointer<QWidget> m_avatar;
    CachedLayer *m_look = nullptr;
    QRect m_pressed;
};
