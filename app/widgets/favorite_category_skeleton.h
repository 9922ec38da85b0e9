#pragma once

#include "widgets/list_skeleton.h"

/// Placeholder of the favourite-category page: 3 cards of an icon block, three text lines and a dot.
class FavoriteCategorySkeleton : public ListSkeleton {
    Q_OBJECT
public:
    explicit FavoriteCategorySkeleton(QWidget *parent = nullptr);

protected:
    QWidget *makeRow(bool dark) const override;
};
