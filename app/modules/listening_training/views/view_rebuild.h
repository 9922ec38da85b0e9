#pragma once

#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

/// Helpers of the dictation and learning-record views, which rebuild their contents in place
/// whenever what they show changes.
namespace ViewRebuild {

/// Empties `layout`, nested layouts too. Its widgets vanish at once but are deleted later: the
/// tap that caused the rebuild may still be running inside one of them.
inline void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        } else if (QLayout *inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

/// Runs `fn` on the next turn while `context` lives: a tap must not rebuild the widget it landed
/// on under itself.
inline std::function<void()> later(QObject *context, std::function<void()> fn)
{
    QPointer<QObject> guard(context);
    return [guard, fn] {
        QMetaObject::invokeMethod(
            guard.data(),
            [guard, fn] {
                if (guard)
                    fn();
            },
            Qt::QueuedConnection);
    };
}

} // namespace ViewRebuild
