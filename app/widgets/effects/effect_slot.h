#pragma once

#include "widgets/effects/effect_view.h"

#include <QPointer>
#include <QString>

#include <functional>

/// The one place of an effect on screen: at most one view of that effect at a time, laid over the
/// effects layer of the window and removed after a fixed time.
///
/// A view that went away early (its window closed, the layer cleared) no longer counts as shown,
/// so the next start shows the effect again; a later dismissal only ever removes its own view.
class EffectSlot {
public:
    explicit EffectSlot(QString name) : m_name(std::move(name)) {}

    /// Shows the view `make` builds over the effects layer of the window holding `context` (the
    /// main window when null) and removes it after `durationMs`. Does nothing while a view of
    /// this slot is shown, or when there is no effects layer to show it on (the slot stays empty).
    void show(QWidget *context, const std::function<EffectView *()> &make, qint64 durationMs);
    /// Removes `view` when it is still inserted, and empties the slot when it holds `view`.
    void dismiss(EffectView *view);

    bool isShowing() const;
    EffectView *view() const { return isShowing() ? m_view.data() : nullptr; }

    /// The effects layer of the window holding `context`, or null.
    static QWidget *overlayFor(QWidget *context);

private:
    QString m_name;
    QPointer<EffectView> m_view;
    QPointer<QWidget> m_overlay;
};
