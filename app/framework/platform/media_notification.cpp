/*
 * Creates the default media notification, a desktop object that accepts every call and shows
 * nothing.
 */
#include "framework/platform/media_notification.h"

namespace fw {

std::shared_ptr<MediaNotification> MediaNotification::createDefault()
{
    return std::make_shared<DesktopMediaNotification>();
}

} // namespace fw
