/*
 * Factories for labels, panels and box layouts that share one setup. Both panel makers go through
 * stylePanel, which sets the look and installs the layout that boxOf later returns for filling; a
 * TapPanel adds an action run on a left release. Labels and panels are created without a parent,
 * so the caller owns them until a layout or parent takes them.
 */
#include "widgets/plain_ui.h"

#include "design/app_font.h"
#include "design/theme_watch.h"
#include "widgets/wrap_label.h"

#include <QMouseEvent>

QLabel *PlainUi::label(
    const QString &text, qreal pixelSize, int weight, const QColor &colour, Qt::Alignment alignment, bool wrap)
{
    auto *l = new WrapLabel(text);
    l->setTextFormat(Qt::PlainText);
    AppFont::setScaledFont(l, pixelSize, weight);
    l->setAlignment(alignment);
    l->setWordWrap(wrap);
    setColour(l, colour);
    return l;
}

void PlainUi::setColour(QLabel *label, const QColor &colour)
{
    ThemeWatch::followColour(label, QPalette::WindowText, ThemeWatch::textColourOf(colour));
}

namespace {
void stylePanel(RoundedPanel *p, const QBrush &fill, qreal radius, QBoxLayout::Direction direction, QMargins padding,
    int spacing, const QColor &border, qreal borderWidth)
{
    RoundedPanel::Style style;
    style.fill = fill;
    style.radius = radius;
    style.border = border;
    style.borderWidth = borderWidth;
    p->setPanelStyle(style);
    // Passing the panel as parent installs the layout on it. A widget holds just one, so this runs
    // once per panel.
    auto *layout = new QBoxLayout(direction, p);
    layout->setContentsMargins(padding);
    layout->setSpacing(spacing);
}
} // namespace

RoundedPanel *PlainUi::panel(const QBrush &fill, qreal radius, QBoxLayout::Direction direction, QMargins padding,
    int spacing, const QColor &border, qreal borderWidth)
{
    auto *p = new RoundedPanel;
    stylePanel(p, fill, radius, direction, padding, spacing, border, borderWidth);
    return p;
}

QBoxLayout *PlainUi::boxOf(QWidget *panel)
{
    // Null when the panel has no layout or has one of another sort, such as a grid.
    return qobject_cast<QBoxLayout *>(panel->layout());
}

PlainUi::TapPanel::TapPanel(QWidget *parent) : RoundedPanel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void PlainUi::TapPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that was pressed even if the pointer has left it, so the
    // position check lets a user cancel by dragging off.
    if (event->button() == Qt::LeftButton && onTap && rect().contains(event->position().toPoint())) {
        // The action may close what holds this panel: run it after the event.
        std::function<void()> tap = onTap;
        // Calling the local copy keeps the function alive even if the action replaces onTap.
        tap();
        return;
    }
    RoundedPanel::mouseReleaseEvent(event);
}

PlainUi::TapPanel *PlainUi::tapPanel(const QBrush &fill, qreal radius, QBoxLayout::Direction direction,
    QMargins padding, int spacing, const QColor &border, qreal borderWidth)
{
    auto *p = new TapPanel;
    stylePanel(p, fill, radius, direction, padding, spacing, border, borderWidth);
    return p;
}

QHBoxLayout *PlainUi::hbox(QWidget *parent, int spacing)
{
    // With a null parent the layout stays loose, ready to be nested in another through
    // addLayout().
    auto *l = new QHBoxLayout(parent);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

QVBoxLayout *PlainUi::vbox(QWidget *parent, int spacing)
{
    auto *l = new QVBoxLayout(parent);
    // A new layout takes its margins from the style; zero keeps the contents flush with the edges.
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}
