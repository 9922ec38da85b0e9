#pragma once

#include "widgets/list_skeleton.h"

/// Placeholder of the learning-record page: 4 cards of a title line with a round badge and a
/// line of three tags.
class LearningRecordSkeleton : public ListSkeleton {
    Q_OBJECT
public:
    explicit LearningRecordSkeleton(QWidget *parent = nullptr);

protected:
    QWidget *makeRow(bool dark) const override;
};
