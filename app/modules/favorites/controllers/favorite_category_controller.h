#pragma once

#include "base/base_controller.h"
#include "base/bean/favorite_category_response.h"
#include "framework/observable.h"

#include <QPointer>

#include <QCoroTask>

class FavoriteWordService;

/// The category management page: the categories with counts recounted on entry, creation and
/// deletion.
class FavoriteCategoryController : public BaseController {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("FavoriteCategoryController");

    explicit FavoriteCategoryController(QObject *parent = nullptr);

    void onInit() override;

    fw::ObservableList<FavoriteCategoryResponse> categories;
    // `isLoading` comes from BaseController.

    QCoro::Task<> loadCategories();
    /// `name` and `description` as the caller trimmed them; an empty description is not sent.
    QCoro::Task<bool> createCategory(QString name, QString description);
    QCoro::Task<bool> deleteCategory(qint64 categoryId);

private:
    QPointer<FavoriteWordService> m_service;
};
