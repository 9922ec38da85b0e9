#pragma once

#include "modules/mine/settings/controllers/setting_category.h"

#include <QAbstractButton>

/// One row of the wide layout's category column: a 48 × 48 icon box, the title and under it the
/// subtitle. The selected row is tinted and outlined with the primary colour, its icon box filled
/// with it and its title drawn in it.
class SettingCategoryItem : public QAbstractButton {
    Q_OBJECT
public:
    SettingCategoryItem(const SettingCategory &category, bool selected, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QString title() const { return m_category.title; }

    QSize sizeHint() const override { return {280, 76}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SettingCategory m_category;
    bool m_selected;
};
