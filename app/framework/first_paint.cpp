#include "framework/first_paint.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace fw {

namespace {

// Watches the whole application until the first paint inside the widget: a widget that its
// children cover whole never paints itself.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget *widget, std::function<void()> work)
        : QObject(widget), m_widget(widget), m_work(std::move(work))
    {
        qApp->installEventFilter(this);
    }
    ~FirstPaintWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !m_work || !watched->isWidgetType())
            return false;
        auto *painted = static_cast<QWidget *>(watched);
        if (painted != m_widget && !m_widget->isAncestorOf(painted))
            return false;
        // The paint goes on to the screen once the handlers return; the work waits for the next turn.
        QTimer::singleShot(0, m_widget, std::move(m_work));
        m_work = {};
        deleteLater();
        return false;
    }

private:
    QWidget *m_widget;
    std::function<void()> m_work;
};

} // namespace

void afterFirstPaint(QWidget *widget, std::function<void()> work)
{
    if (widget && qApp)
        new FirstPaintWatch(widget, std::move(work));
}

} // namespace fw
