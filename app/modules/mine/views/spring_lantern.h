#pragma once

#include "modules/mine/views/swaying_decoration.h"

/// A red lantern with "春" on a gold string, for the spring festival season and New Year.
class SpringLantern : public SwayingDecoration {
    Q_OBJECT
public:
    explicit SpringLantern(bool isLeft, QWidget *parent = nullptr);

protected:
    void buildShape(QPainter &canvas) override;
};
