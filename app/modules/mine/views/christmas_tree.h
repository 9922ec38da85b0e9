#pragma once

#include "modules/mine/views/swaying_decoration.h"

/// A small tree of three triangle tiers with ornaments and a star, on a gold string.
class ChristmasTree : public SwayingDecoration {
    Q_OBJECT
public:
    explicit ChristmasTree(bool isLeft, QWidget *parent = nullptr);

protected:
    void buildShape(QPainter &canvas) override;
};
