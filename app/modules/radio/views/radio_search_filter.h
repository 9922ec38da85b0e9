#pragma once

#include "design/icon_name.h"
#include "modules/radio/models/radio_station.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class GlyphButton;
class QLineEdit;
class RadioController;

/// One category chip ("全部电台" when `category` is none). Selected while the controller's
/// category equals its own; a tap on a selected chip clears the filter.
class _RadioCategoryChip : public QAbstractButton {
    Q_OBJECT
public:
    _RadioCategoryChip(std::optional<RadioCategory> category, QString label, IconName icon, QWidget *parent = nullptr);

    const std::optional<RadioCategory> category;
    bool isChipSelected() const;
    QColor chipColor() const;
    QSize sizeHint() const override;
    /// How far the look has moved towards selected, 0 to 1; a change of selection blends over
    /// `blendMs`.
    qreal selectionProgress() const { return m_progress; }
    static constexpr int blendMs = 200;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void followSelection();

    QVariantAnimation *m_blend = nullptr;
    qreal m_progress = 0;
    QString m_label;
    IconName m_icon;
    QPointer<RadioController> m_controller;
};

/// The search field over the category chips of the station list.
class RadioSearchFilter : public QWidget {
    Q_OBJECT
public:
    explicit RadioSearchFilter(bool isTablet, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    GlyphButton *clearButton() const { return m_clear; }
    QList<_RadioCategoryChip *> chips() const { return m_chips; }

private:
    void refresh();

    QPointer<RadioController> m_controller;
    QLineEdit *m_field = nullptr;
    GlyphButton *m_clear = nullptr;
    QList<_RadioCategoryChip *> m_chips;
};
