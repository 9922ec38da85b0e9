#pragma once

#include "base/bean/favorite_category_response.h"

#include <QWidget>

/// One category of the favourite category picker: folder tile, name (with the "默认" tag for
/// the default category), optional one-line description, word-count badge and a check or radio
/// mark. A tap anywhere on the row asks to select it.
class FavoriteCategoryRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 64;
    static constexpr int rowRadius = 16;

    explicit FavoriteCategoryRow(FavoriteCategoryResponse category, QWidget *parent = nullptr);

    const FavoriteCategoryResponse &category() const { return m_category; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void tapped(qint64 id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    FavoriteCategoryResponse m_category;
    bool m_selected = false;
    bool m_pressed = false;
    bool m_hovered = false;
};
