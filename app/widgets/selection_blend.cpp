#include "widgets/selection_blend.h"

#include <QVariantAnimation>

SelectionBlend::SelectionBlend(bool selected, QObject *parent, std::function<void()> onChange)
    : QObject(parent), m_onChange(std::move(onChange)), m_selected(selected), m_value(selected ? 1 : 0)
{
}

void SelectionBlend::setSelected(bool selected, bool animated)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    if (!animated) {
        if (m_animation)
            m_animation->stop();
        m_value = selected ? 1 : 0;
        if (m_onChange)
            m_onChange();
        return;
    }
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setDuration(durationMs);
        m_animation->setEasingCurve(QEasingCurve::InOutCubic);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_value = v.toReal();
            if (m_onChange)
                m_onChange();
        });
    }
    m_animation->stop();
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(selected ? 1.0 : 0.0);
    m_animation->start();
}

bool SelectionBlend::isRunning() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

QColor SelectionBlend::mix(const QColor &a, const QColor &b, qreal t)
{
    const QColor from = a.toRgb();
    const QColor to = b.toRgb();
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
        float(from.greenF() + (to.greenF() - from.greenF()) * t), float(from.blueF() + (to.blueF() - from.blueF()) * t),
        float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}
