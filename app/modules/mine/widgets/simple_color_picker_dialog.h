#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QSlider;

/// Picks one colour: a grid of 23 presets, a preview bar with the colour's "#RRGGBB" text and hue,
/// saturation and lightness sliders. "确定" hands the colour to the callback; "取消" and the close
/// button discard it.
class SimpleColorPickerDialog : public QWidget {
    Q_OBJECT
public:
    SimpleColorPickerDialog(QColor initial, std::function<void(QColor)> onPicked, QWidget *parent = nullptr);

    static const QList<QRgb> &presetColors();
    /// "#" and the red, green and blue components as six upper-case hex digits.
    static QString colorText(const QColor &colour);

    QColor selectedColor() const { return _selectedColor; }
    void setSelectedColor(const QColor &colour);
    /// Index of the preset showing the check mark, -1 when none equals the colour exactly.
    int checkedPreset() const;
    /// Moves one slider: 0 hue (0..360), 1 saturation, 2 lightness (0..100).
    void moveSlider(int which, int value);
    void confirm();
    /// Opens the dialog on the main window's modal layer.
    static void open(QColor initial, std::function<void(QColor)> onPicked);

Q_SIGNALS:
    void finished();

private:
    void refresh();
    void takeComponents(const QColor &colour);

    QColor _selectedColor;
    // The sliders' hue, saturation and lightness (0..1), kept apart from the colour.
    qreal m_hue = 0;
    qreal m_saturation = 0;
    qreal m_lightness = 0;
    std::function<void(QColor)> m_onPicked;
    QList<QPushButton *> m_presets;
    QWidget *m_preview = nullptr;
    QLabel *m_previewText = nullptr;
    QSlider *m_sliders[3] = {};
};
