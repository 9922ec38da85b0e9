#pragma once

#include <QList>

#include <QCoroTask>

#include <functional>

class QWidget;

/// Loading placeholders of the personal centre, shaped like the cards they stand for, in white
/// blocks under the shared shimmer. Each takes the dark flag once, when it is made.
class MineSkeletonWidgets {
public:
    /// The user card's placeholder, for the current dark or light mode.
    static QWidget *buildUserCardSkeleton();
    static QWidget *buildLearningStatisticsCardSkeleton();
    static QWidget *buildFeatureServicesGridSkeleton();
    /// An always-scrolling page of the three placeholders whose pull runs `onRefresh`.
    static QWidget *buildFullPageSkeleton(std::function<QCoro::Task<>()> onRefresh);

    /// `items` with `gap` between every two neighbours (the same object each time); fewer than
    /// two items come back as they are.
    template <typename T> static QList<T> intersperse(const QList<T> &items, const T &gap)
    {
        if (items.size() < 2)
            return items;
        QList<T> out;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0)
                out << gap;
            out << items[i];
        }
        return out;
    }
};
