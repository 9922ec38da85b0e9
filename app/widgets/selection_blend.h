#pragma once

#include <QColor>
#include <QObject>

#include <functional>

class QVariantAnimation;

/// A selection shown between 0 (plain) and 1 (selected): a change of the selection blends the
/// value towards its new end over `durationMs`, calling `onChange` at each step so the owner
/// repaints. Chips, choice rows and list tiles mix their plain and selected colours with it.
class SelectionBlend : public QObject {
    Q_OBJECT
public:
    static constexpr int durationMs = 200;

    /// `blendMs`: the time of a whole change (openings and closings take longer than a chip).
    SelectionBlend(bool selected, QObject *parent, std::function<void()> onChange, int blendMs = durationMs);

    /// Blends from the value shown now (or, not `animated`, jumps to the end); nothing happens
    /// when the selection is unchanged.
    void setSelected(bool selected, bool animated = true);
    bool isSelected() const { return m_selected; }
    /// Takes up a blend that a view drawn again had shown as far as `shown`, running on towards
    /// the selection in the time left.
    void resumeFrom(qreal shown);
    /// 0 plain, 1 selected; between the two while the blend runs.
    qreal value() const { return m_value; }
    bool isRunning() const;
    /// How long a blend from one end to the other runs (`durationMs` unless set).
    void setDurationMs(int ms) { m_blendMs = ms; }

    /// For a view drawn again on each change: a blend owned by `owner` that shows `wasSelected` at
    /// once through `apply` and then blends to `selected`, calling `apply` with each value.
    static SelectionBlend *attach(QObject *owner, bool wasSelected, bool selected, std::function<void(qreal)> apply);

    /// `a` at 0, `b` at 1, channel by channel (alpha too) between.
    static QColor mix(const QColor &a, const QColor &b, qreal t);

private:
    void _run(int ms);

    std::function<void()> m_onChange;
    int m_blendMs;
    QVariantAnimation *m_animation = nullptr;
    bool m_selected;
    qreal m_value;
};
