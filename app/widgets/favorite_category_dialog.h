#pragma once

#include "base/bean/favorite_category_response.h"
#include "framework/observable.h"

#include <QList>
#include <QWidget>

class FavoriteCategoryRow;
class GlyphIcon;
class QLabel;
class QPushButton;

/// The content of the favourite category picker: title "选择收藏分类", a hint, one row per
/// category (the first selected to begin with) and the buttons "取消" and "确定".
class FavoriteCategoryDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int dialogWidth = 480;
    static constexpr qreal frameRadius = 24;
    /// The list scrolls beyond this height.
    static constexpr int maxListHeight = 5 * 64 + 4 * 8;

    explicit FavoriteCategoryDialog(QList<FavoriteCategoryResponse> categories, QWidget *parent = nullptr);

    /// The selected category; the first one's id when the dialog opens.
    fw::Observable<qint64> selectedId;

    QList<FavoriteCategoryRow *> rows() const { return m_rows; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *confirmButton() const { return m_confirm; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void confirmed(qint64 id);
    void cancelled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildTitle();
    QWidget *buildHint();
    QWidget *buildList(const QList<FavoriteCategoryResponse> &categories);
    QWidget *buildActions();
    void restyle();
    void showSelection();

    QList<FavoriteCategoryRow *> m_rows;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
    GlyphIcon *m_titleIcon = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_hint = nullptr;
    GlyphIcon *m_hintIcon = nullptr;
    QLabel *m_hintText = nullptr;
};
