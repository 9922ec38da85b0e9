#pragma once

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLabel>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace testsupport {

/// The heights a widget had each time it painted, from construction on: a widget laid out once
/// at a size it then leaves paints that size too.
class PaintedHeights : public QObject {
public:
    explicit PaintedHeights(QWidget *widget) : QObject(widget) { widget->installEventFilter(this); }
    std::vector<int> heights;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            heights.push_back(static_cast<QWidget *>(watched)->height());
        return false;
    }
};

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

/// The visible labels under `root` whose text needs more room than the label has: a wrapping label
/// shorter than the height its text needs at its width, any other label narrower than its text.
/// Each entry names the label (object name, else its text) with what it needs and what it has.
inline QStringList labelsCut(QWidget *root)
{
    QStringList out;
    for (QLabel *l : root->findChildren<QLabel *>()) {
        if (!l->isVisibleTo(root) || l->text().isEmpty() || l->textFormat() == Qt::RichText)
            continue;
        const QString name = l->objectName().isEmpty() ? l->text().left(24) : l->objectName();
        const QMargins m = l->contentsMargins();
        if (l->wordWrap()) {
            const int needs = l->heightForWidth(l->width());
            if (needs > l->height())
                out << QStringLiteral("%1 needs %2 px high, has %3").arg(name).arg(needs).arg(l->height());
        } else {
            const int needs = l->fontMetrics().size(0, l->text()).width() + m.left() + m.right();
            if (needs > l->width())
                out << QStringLiteral("%1 needs %2 px wide, has %3").arg(name).arg(needs).arg(l->width());
        }
    }
    return out;
}

} // namespace testsupport
