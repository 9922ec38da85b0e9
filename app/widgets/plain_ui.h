#pragma once

#include "widgets/rounded_panel.h"

#include <QBoxLayout>
#include <QColor>
#include <QLabel>
#include <QString>

#include <functional>

/// Small builders for screens laid out from labels and rounded panels: plain-text labels in the
/// app font, panels of one fill, clickable panels.
namespace PlainUi {

/// A plain-text label (outside text is never read as markup).
QLabel *label(const QString &text, qreal pixelSize, int weight, const QColor &colour,
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, bool wrap = false);
/// Changes the text colour of a label made by `label`.
void setColour(QLabel *label, const QColor &colour);

/// A rounded panel of one fill with `padding` inside and a layout of the given direction.
RoundedPanel *panel(const QBrush &fill, qreal radius, QBoxLayout::Direction direction, QMargins padding = {},
    int spacing = 0, const QColor &border = Qt::transparent, qreal borderWidth = 0);
/// The layout of a panel made by `panel`.
QBoxLayout *boxOf(QWidget *panel);

/// A panel that runs `onTap` when clicked inside it (buttons it holds keep their own clicks).
class TapPanel : public RoundedPanel {
    Q_OBJECT
public:
    explicit TapPanel(QWidget *parent = nullptr);
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

TapPanel *tapPanel(const QBrush &fill, qreal radius, QBoxLayout::Direction direction, QMargins padding = {},
    int spacing = 0, const QColor &border = Qt::transparent, qreal borderWidth = 0);

/// A box layout without margins.
QHBoxLayout *hbox(QWidget *parent = nullptr, int spacing = 0);
QVBoxLayout *vbox(QWidget *parent = nullptr, int spacing = 0);

} // namespace PlainUi
