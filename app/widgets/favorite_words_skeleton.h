#pragma once

#include "widgets/list_skeleton.h"

/// Placeholder of the favourite-words page: 4 rows of a bar, two text lines and two buttons.
class FavoriteWordsSkeleton : public ListSkeleton {
    Q_OBJECT
public:
    explicit FavoriteWordsSkeleton(QWidget *parent = nullptr);

protected:
    QWidget *makeRow(bool dark) const override;
};
