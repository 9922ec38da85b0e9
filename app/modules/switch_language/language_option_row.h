#pragma once

#include "modules/switch_language/language_type.h"

#include <QAbstractButton>

/// One language of the language page: a 50-high plate with the language's name and a radio mark
/// in the accent colour.
class LanguageOptionRow : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int rowHeight = 50;

    LanguageOptionRow(const QString &label, LanguageType value, QWidget *parent = nullptr);

    LanguageType value() const { return m_value; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override { return {320, rowHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LanguageType m_value;
    bool m_selected = false;
};
