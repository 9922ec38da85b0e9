#pragma once

#include <QLabel>
#include <QPointer>

#include <functional>

class QSlider;

/// The value a slider shows above its handle while it is dragged: a small rounded bubble in the
/// primary colour, made visible on press, moved and relabelled on every step, hidden on release.
/// It floats in the slider's window, so a card's clipping cannot cut it, and goes with the slider.
class SliderValueBubble : public QLabel {
    Q_OBJECT
public:
    /// Attaches a bubble to `slider`; `text` turns a slider position into the bubble's text.
    static SliderValueBubble *attach(QSlider *slider, std::function<QString(int)> text);

private:
    SliderValueBubble(QSlider *slider, std::function<QString(int)> text);
    void showAt(int value);
    void place();

    QPointer<QSlider> m_slider;
    std::function<QString(int)> m_text;
};
