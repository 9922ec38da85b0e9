/*
 * Puts one switch row in a margin-free layout; the row shows the service's flag, and a tap calls
 * back into the service.
 */
#include "modules/mine/widgets/haptic_settings_widget.h"

#include "design/app_icon.h"
#include "framework/container.h"
#include "global/services/haptic_feedback_service.h"

#include <QPointer>
#include <QVBoxLayout>

HapticSettingsWidget::HapticSettingsWidget(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *haptics = fw::Container::instance().tryFind<HapticFeedbackService>();
    // m_row stays null on this path, so row() returns null too.
    if (!haptics)
        return;
    // A guarded pointer turns a tap after the service is destroyed into a no-op.
    QPointer<HapticFeedbackService> service(haptics);
    m_row = new SettingsToggleRow(QStringLiteral("震动反馈"), QStringLiteral("在操作时提供触觉反馈（部分手机无法生效）"),
                                  Icons::vibration, ToggleSource::of(haptics->hapticEnabled), [service] {
                                      if (service)
                                          service->toggleHaptic();
                                  });
    layout->addWidget(m_row);
}
