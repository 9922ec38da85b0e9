#pragma once

#include "widgets/loading_animation.h"

/// The small loader put where a button's label would be while its action runs.
class ButtonLoading : public LoadingAnimation {
    Q_OBJECT
public:
    explicit ButtonLoading(LoadingSize size = LoadingSize::small, QColor color = Qt::white, QWidget *parent = nullptr);
};
