#include "framework/picture.h"

namespace fw {

QPixmap grabPicture(QWidget *widget)
{
    if (!widget)
        return {};
    QPixmap picture = widget->grab();
    // Qt lays out more than the pictured widget (its window's pending layouts too).
    restoreStrandedUpdates(widget->window());
    return picture;
}

void restoreStrandedUpdates(QWidget *root)
{
    if (!root)
        return;
    const QList<QWidget *> children = root->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child->isWindow())
            continue;
        // Off by an explicit setUpdatesEnabled(false) stays off; off only by inheritance follows the parent.
        if (!child->updatesEnabled() && root->updatesEnabled() && !child->testAttribute(Qt::WA_ForceUpdatesDisabled))
            child->setUpdatesEnabled(true);
        restoreStrandedUpdates(child);
    }
}

} // namespace fw
