/*
 * Keeps a widget's minimum size in step with what its layout needs. A follower object, owned by
 * the widget as its QObject child, applies the size once and again on each LayoutRequest.
 */
#include "widgets/grow_with_text.h"

#include <QEvent>
#include <QLayout>

namespace {

class LayoutHeightFollower : public QObject {
public:
    LayoutHeightFollower(QWidget *box, int least) : QObject(box), m_box(box), m_least(least)
    {
        box->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_box && event->type() == QEvent::LayoutRequest)
            apply();
        // The event is only observed, so the box still handles it.
        return false;
    }

private:
    void apply()
    {
        // Without a layout the invalid QSize (-1, -1) yields width 0 and height m_least.
        const QSize needed = m_box->layout() ? m_box->layout()->minimumSize() : QSize();
        const QSize least(std::max(0, needed.width()), std::max(m_least, needed.height()));
        // Skips a redundant resize, which could ask for layout again.
        if (m_box->minimumSize() != least)
            m_box->setMinimumSize(least);
    }

    QWidget *m_box;
    int m_least;
};

} // namespace

void GrowWithText::sizeOfLayout(QWidget *box, int least)
{
    if (box)
        new LayoutHeightFollower(box, least);
}
