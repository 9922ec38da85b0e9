#include "widgets/effects/effect_slot.h"

#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "framework/clock.h"
#include "utils/log_utils.h"

QWidget *EffectSlot::overlayFor(QWidget *context)
{
    if (!context) {
        fw::AppWindow *main = fw::AppWindow::current();
        return main ? main->effectsLayer() : nullptr;
    }
    for (QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *window = qobject_cast<fw::AppWindow *>(w))
            return window->effectsLayer();
    }
    return nullptr;
}

bool EffectSlot::isShowing() const
{
    return m_view && m_overlay && m_view->parentWidget() == m_overlay;
}

void EffectSlot::show(QWidget *context, const std::function<EffectView *()> &make, qint64 durationMs)
{
    if (isShowing())
        return;
    QWidget *overlay = overlayFor(context);
    if (!overlay) {
        LogUtils::printLog(m_name, QStringLiteral("没有可用的特效层，跳过显示"), {}, LogLevel::warn);
        m_view.clear();
        m_overlay.clear();
        return;
    }
    EffectView *view = make();
    view->setParent(overlay);
    view->setGeometry(overlay->rect());
    view->raise();
    view->show();
    m_view = view;
    m_overlay = overlay;
    // A view that went early is gone from its QPointer, so the slot is already free for the next
    // start; the timer then finds nothing to remove.
    fw::Clock::instance().singleShot(durationMs, view, [this, view] { dismiss(view); });
}

void EffectSlot::dismiss(EffectView *view)
{
    if (!view)
        return;
    // A view taken out of its layer by someone else is still ours to delete.
    view->hide();
    view->deleteLater();
    if (m_view == view)
        m_view.clear();
}
