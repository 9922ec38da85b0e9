#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QRgb>
#include <QWidget>

#include <functional>

class QLabel;

/// A circle of one preset colour; the marked one carries a white ring, a glow and a tick.
class EpubColorPresetCircle : public QAbstractButton {
    Q_OBJECT
public:
    EpubColorPresetCircle(QColor colour, bool marked, QWidget *parent = nullptr);
    QColor colour() const { return m_colour; }
    bool marked() const { return m_marked; }
    QSize sizeHint() const override { return { 30, 30 }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
    bool m_marked;
};

/// "选择颜色": one of 38 fixed colours, handed to the caller's callback when tapped.
class EpubReaderColorPickerDialog : public QWidget {
    Q_OBJECT
public:
    static const QList<QRgb> &presets();
    /// "#RRGGBB" of `colour`, the alpha byte left out.
    static QString hexText(const QColor &colour);

    EpubReaderColorPickerDialog(QColor current, std::function<void(QColor)> onColorSelected, QWidget *parent = nullptr);

    /// Opens the dialog on the window's modal layer and returns at once; a tap on a circle calls
    /// `onColorSelected` once, cancelling calls nothing.
    static void show(QColor current, std::function<void(QColor)> onColorSelected);

    const QList<EpubColorPresetCircle *> &circles() const { return m_circles; }
    QString previewText() const;
    QAbstractButton *cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void finish();

    std::function<void(QColor)> m_onColorSelected;
    bool m_dark;
    QList<EpubColorPresetCircle *> m_circles;
    QLabel *m_preview = nullptr;
    QAbstractButton *m_cancel = nullptr;
};
