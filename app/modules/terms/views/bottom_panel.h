#pragma once

#include <QWidget>

/// The panel fixed under the agreement page's content: a translucent card colour with rounded
/// top corners and a hairline along its top edge.
class BottomPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal radius = 24;

    explicit BottomPanel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
