#pragma once

#include "modules/dictionary/models/case_relation.h"

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>

/// The body both case-relation cards show: the header with a loading animation, or one panel per
/// relation with its examples and play buttons.
namespace CaseRelationCard {

struct Options {
    /// Description, meaning and example selectable (dictionary); else the example is tappable.
    bool selectable = true;
    /// Show the Chinese line also when empty, and a play button on every row (dictionary).
    bool showEmpty = true;
    QString logTag;
    std::function<void(const QString &)> onWordTap;
};

/// Nothing (a null widget) when there is no relation to show and nothing loads.
QWidget *build(const CaseRelationResult *result, bool loading, const Options &options);

/// Speaks a Reroror example; a failure is logged and shown as a toast.
QCoro::Task<> playPronunciation(QString example, QString logTag);

} // namespace CaseRelationCard
