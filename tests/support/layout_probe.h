#pragma once

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace testsupport {

/// The visible widgets under `root` that end past the right edge of what shows them: the nearest
/// scroll area's viewport, or `root` itself. A widget that lies in a viewport that scrolls sideways
/// is skipped (that strip scrolls on purpose); its scroll area is checked like any other widget.
/// Each entry names the widget (object name, else class) with its right edge and the edge it passes.
inline QStringList widgetsCutAtTheRight(QWidget *root)
{
    QStringList out;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(root))
            continue;
        QWidget *frame = root;
        bool scrollsSideways = false;
        for (QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget()) {
            auto *area = qobject_cast<QAbstractScrollArea *>(p->parentWidget());
            if (area && area->viewport() == p) {
                frame = p;
                scrollsSideways = area->horizontalScrollBar()->maximum() > 0;
                break;
            }
        }
        if (scrollsSideways)
            continue;
        const int right = w->mapTo(frame, QPoint(w->width(), 0)).x();
        if (right > frame->width()) {
            const QString name
                = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
            out << QStringLiteral("%1 ends at %2 of %3").arg(name).arg(right).arg(frame->width());
        }
    }
    return out;
}

} // namespace testsupport
