#pragma once

#include "widgets/selection_blend.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <functional>

/// How a game element is drawn: its colours, frame and placement. Unused slots stay transparent.
struct ElementLook {
    QColor fill = Qt::transparent;
    QColor border = Qt::transparent;
    QColor text = Qt::transparent;
    /// A second fill inside the element (a badge).
    QColor inner = Qt::transparent;
    /// The colour of the soft shadow under the element.
    QColor shadow = Qt::transparent;
    qreal borderWidth = 0;
    qreal scale = 1;
    qreal shiftX = 0;

    bool operator==(const ElementLook &) const = default;

    /// `a` at 0, `b` at 1, every slot between.
    static ElementLook mix(const ElementLook &a, const ElementLook &b, qreal t)
    {
        auto lerp = [t](qreal x, qreal y) { return x + (y - x) * t; };
        return { SelectionBlend::mix(a.fill, b.fill, t), SelectionBlend::mix(a.border, b.border, t),
            SelectionBlend::mix(a.text, b.text, t), SelectionBlend::mix(a.inner, b.inner, t),
            SelectionBlend::mix(a.shadow, b.shadow, t), lerp(a.borderWidth, b.borderWidth), lerp(a.scale, b.scale),
            lerp(a.shiftX, b.shiftX) };
    }
};

/// An element's look that moves to each new look over a fixed time instead of switching: a
/// `SelectionBlend` carries the blend from the look shown when the change comes (so a change in
/// the middle of a blend goes on from where it stands) to the new one.
class ElementLookBlend {
public:
    ElementLookBlend(QObject *owner, int durationMs, std::function<void()> onChange)
        : m_onChange(std::move(onChange)), m_blend(new SelectionBlend(false, owner, [this] {
              if (m_onChange)
                  m_onChange();
          }))
    {
        m_blend->setDurationMs(durationMs);
    }
    ~ElementLookBlend() { delete m_blend; }
    ElementLookBlend(const ElementLookBlend &) = delete;
    ElementLookBlend &operator=(const ElementLookBlend &) = delete;

    /// Blends to `look`; the first look, or one not `animated`, shows at once.
    void setLook(const ElementLook &look, bool animated = true)
    {
        if (m_hasLook && look == m_to)
            return;
        if (!m_hasLook || !animated) {
            m_hasLook = true;
            m_from = m_to = look;
            m_blend->setSelected(false, false);
            if (m_onChange)
                m_onChange();
            return;
        }
        m_from = shown();
        m_to = look;
        m_blend->setSelected(false, false);
        m_blend->setSelected(true);
    }
    /// The look drawn now.
    ElementLook shown() const { return ElementLook::mix(m_from, m_to, m_blend->value()); }
    /// The look the element is on its way to.
    const ElementLook &target() const { return m_to; }
    bool isRunning() const { return m_blend->isRunning(); }

private:
    std::function<void()> m_onChange;
    // Owned by the element too, so it goes with it whichever is deleted first.
    QPointer<SelectionBlend> m_blend;
    ElementLook m_from;
    ElementLook m_to;
    bool m_hasLook = false;
};
