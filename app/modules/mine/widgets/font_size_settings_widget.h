#pragma once

#include <QWidget>

class QLabel;
class QSlider;

/// The app-wide text size: "当前：<label> (<percent>%)" and a slider from 75 % to 160 % in 1 %
/// steps. Every step goes to FontSizeService, which clamps, applies and stores it.
class FontSizeSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit FontSizeSettingsWidget(QWidget *parent = nullptr);

    /// "当前：标准 (100%)" for 1.0: the nearest step's label, the scale × 100 cut toward zero.
    static QString currentText(qreal scale);

    QString current() const;
    QSlider *slider() const { return m_slider; }

private:
    void sync();

    QLabel *m_current = nullptr;
    QSlider *m_slider = nullptr;
};
