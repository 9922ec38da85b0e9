/*
 * Animates a number between 0 and 1 that follows a selected flag, and mixes colours by such a
 * number. m_selected is the target and m_value what is shown now; _run() drives the second towards
 * the first and reports each step through m_onChange. The target therefore has to be set before
 * _run() is called. The animation object is made at the first run and reused.
 */
#include "widgets/selection_blend.h"

#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <memory>

SelectionBlend::SelectionBlend(bool selected, QObject *parent, std::function<void()> onChange, int blendMs)
    : QObject(parent), m_onChange(std::move(onChange)), m_blendMs(blendMs), m_selected(selected),
      m_value(selected ? 1 : 0)
{
}

void SelectionBlend::setSelected(bool selected, bool animated)
{
    // Compares with the target, not with the value shown, so repeating a call during a blend lets
    // it run on, even when `animated` is false.
    if (selected == m_selected)
        return;
    m_selected = selected;
    if (!animated) {
        // A blend still running would overwrite the value set below at its next step.
        if (m_animation)
            m_animation->stop();
        m_value = selected ? 1 : 0;
        if (m_onChange)
            m_onChange();
        return;
    }
    _run(m_blendMs);
}

void SelectionBlend::resumeFrom(qreal shown)
{
    const qreal end = m_selected ? 1.0 : 0.0;
    shown = std::clamp(shown, 0.0, 1.0);
    if (std::abs(end - shown) < 1e-6)
        return;
    m_value = shown;
    if (m_onChange)
        m_onChange();
    // What is left of the way takes what is left of the time.
    _run(std::max(1, int(std::lround(m_blendMs * std::abs(end - shown)))));
}

void SelectionBlend::_run(int ms)
{
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setEasingCurve(QEasingCurve::InOutCubic);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_value = v.toReal();
            if (m_onChange)
                m_onChange();
        });
    }
    m_animation->stop();
    m_animation->setDuration(ms);
    // Starts from the value on show, so a selection reversed at 0.4 turns back from there without
    // a jump.
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(m_selected ? 1.0 : 0.0);
    m_animation->start();
}

SelectionBlend *SelectionBlend::attach(
    QObject *owner, bool wasSelected, bool selected, std::function<void(qreal)> apply)
{
    // The callback needs the blend's address before the constructor has returned it, so it reads
    // it through this shared slot. The slot holds a plain pointer; `owner`, as the parent, is what
    // deletes the blend.
    auto self = std::make_shared<SelectionBlend *>(nullptr);
    auto *blend = new SelectionBlend(wasSelected, owner, [self, apply] {
        if (*self && apply)
            apply((*self)->value());
    });
    *self = blend;
    if (apply)
        apply(blend->value());
    blend->setSelected(selected);
    return blend;
}

bool SelectionBlend::isRunning() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

QColor SelectionBlend::mix(const QColor &a, const QColor &b, qreal t)
{
    // Converted first so that colours given in another model, such as HSV, are mixed as red, green
    // and blue. `t` is not clamped here; red 0.2 and 0.6 at 0.25 give 0.3.
    const QColor from = a.toRgb();
    const QColor to = b.toRgb();
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
        float(from.greenF() + (to.greenF() - from.greenF()) * t), float(from.blueF() + (to.blueF() - from.blueF()) * t),
        float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}
