/*
 * Floats a value label above a slider's handle while the handle is held. A press and each value
 * change during the drag lead to showAt, which sets the text, moves the label into the slider's
 * window and has place position it; the release hides it again. The position comes from the
 * slider's style, so it fits the handle as that style draws it.
 */
#include "widgets/slider_value_bubble.h"

#include "design/app_font.h"
#include "design/design_tokens.h"

#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

SliderValueBubble *SliderValueBubble::attach(QSlider *slider, std::function<QString(int)> text)
{
    return new SliderValueBubble(slider, std::move(text));
}

SliderValueBubble::SliderValueBubble(QSlider *slider, std::function<QString(int)> text)
    : QLabel(slider), m_slider(slider), m_text(std::move(text))
{
    setObjectName(QStringLiteral("SliderValueBubble"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    // The bubble can lie over other controls, which would otherwise lose their mouse events to it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    AppFont::setScaledFont(this, 12, QFont::DemiBold);
    setStyleSheet(QStringLiteral("QLabel { color: %2; background: %1; border-radius: 8px; padding: 3px 8px; }")
                      .arg(DesignTokens::primary().name(QColor::HexArgb), QColor(Qt::white).name(QColor::HexArgb)));
    hide();
    connect(slider, &QSlider::sliderPressed, this, [this] { showAt(m_slider->value()); });
    // Changes made from code or by keyboard also arrive here, and must not bring the bubble up.
    connect(slider, &QSlider::valueChanged, this, [this](int value) {
        if (m_slider->isSliderDown())
            showAt(value);
    });
    connect(slider, &QSlider::sliderReleased, this, &QWidget::hide);
    // Parented to the slider until first shown; then it floats in the window, and dies with the slider.
    connect(slider, &QObject::destroyed, this, &QObject::deleteLater);
}

void SliderValueBubble::showAt(int value)
{
    if (!m_slider)
        return;
    setText(m_text ? m_text(value) : QString::number(value));
    QWidget *host = m_slider->window();
    // setParent hides the widget and moves it to the new parent's origin, so it has to come before
    // place and show.
    if (parentWidget() != host)
        setParent(host);
    // place centres by width and height, so the size for the new text must be settled first.
    adjustSize();
    place();
    show();
    raise();
}

void SliderValueBubble::place()
{
    QStyleOptionSlider option;
    option.initFrom(m_slider);
    option.orientation = m_slider->orientation();
    option.minimum = m_slider->minimum();
    option.maximum = m_slider->maximum();
    option.sliderPosition = m_slider->sliderPosition();
    option.sliderValue = m_slider->value();
    option.upsideDown = m_slider->invertedAppearance();
    const QRect handle
        = m_slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, m_slider);
    const QPoint top = m_slider->mapTo(parentWidget(), QPoint(handle.center().x(), handle.top()));
    // A handle centred at x 100 with its top at y 50 puts a bubble of 40 by 24 at (80, 20), which
    // leaves 6 pixels between them.
    move(top.x() - width() / 2, top.y() - height() - 6);
}
