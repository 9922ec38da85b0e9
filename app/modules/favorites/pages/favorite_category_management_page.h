#pragma once

#include "base/bean/favorite_category_response.h"
#include "framework/observable.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

class FavoriteCategoryController;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

/// The favourite categories with their word counts: create, edit (not offered by the server yet)
/// and delete, each through its own dialog.
class FavoriteCategoryManagementPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int nameLimit = 20;
    static constexpr int descriptionLimit = 50;

    explicit FavoriteCategoryManagementPage(QWidget *parent = nullptr);

    /// The dialogs; each completes when it closes.
    static QCoro::Task<> showCreateDialog(FavoriteCategoryController *controller);
    static QCoro::Task<> showEditDialog(FavoriteCategoryResponse category);
    static QCoro::Task<> showDeleteDialog(FavoriteCategoryController *controller, FavoriteCategoryResponse category);
    static QCoro::Task<> showActionSheet(FavoriteCategoryController *controller, FavoriteCategoryResponse category);

    /// Category cards on show (tests).
    int cardCount() const { return m_cards; }

private:
    void _rebuild();
    QWidget *_buildCard(const FavoriteCategoryResponse &category);
    QWidget *_buildEmpty();

    QPointer<FavoriteCategoryController> m_controller;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_content = nullptr;
    int m_cards = 0;
    fw::Worker m_watch;
};
