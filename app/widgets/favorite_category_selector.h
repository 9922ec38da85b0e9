#pragma once

#include "base/bean/favorite_category_response.h"

#include <QList>

#include <QCoroTask>

#include <optional>

/// The dialog in which the user picks the favourite category a word is saved into.
class FavoriteCategorySelector {
public:
    /// Shows the picker over the window, the first category selected, and completes with the
    /// chosen category's id after "确定", or nothing after "取消". Completes with nothing at
    /// once while a picker is already open; with an empty list it shows the info toast
    /// "暂无可用的收藏分类，请先创建分类" instead. A tap outside the dialog does not close it.
    static QCoro::Task<std::optional<qint64>> show(QList<FavoriteCategoryResponse> categories);

    /// Whether a picker dialog is open. Cleared however the dialog ends.
    static bool isShowing() { return _isShowing; }

private:
    static bool _isShowing;
};
