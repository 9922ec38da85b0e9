#pragma once

#include "global/services/setting_category.h"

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

    /// 280 wide; as tall as the title and subtitle need at the current text scale, 76 at least.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SettingCategory m_category;
    bool m_selected;
};
