#pragma once

class QWidget;

/// Loading placeholders of the personal centre, shaped like the cards they stand for.
class MineSkeletonWidgets {
public:
    /// The user card's placeholder, for the current dark or light mode.
    static QWidget *buildUserCardSkeleton();
};
