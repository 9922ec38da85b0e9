#include "widgets/keyboard_focus_ring.h"

#include "design/design_tokens.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {
QPointer<KeyboardFocusRing> s_ring;
constexpr qreal kRadius = 8;
} // namespace

void KeyboardFocusRing::install()
{
    if (s_ring || !qApp)
        return;
    s_ring = new KeyboardFocusRing;
    qApp->installEventFilter(s_ring);
}

KeyboardFocusRing *KeyboardFocusRing::current()
{
    return s_ring;
}

KeyboardFocusRing::KeyboardFocusRing()
{
    setObjectName(QStringLiteral("KeyboardFocusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

bool KeyboardFocusRing::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !m_tabPressed) {
            // The focus moves while the key is handled, before the next turn of the loop.
            m_tabPressed = true;
            QTimer::singleShot(0, this, [this] { m_tabPressed = false; });
        }
        break;
    }
    case QEvent::FocusIn: {
        // Styles watch focus events too: only a widget taking the focus counts.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            break;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Qt gives the focus of a control that is hidden to the next one with the Tab reason too:
        // only a Tab key being handled counts.
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && m_tabPressed)
            ring(widget);
        else if (widget != m_target)
            clear();
        break;
    }
    case QEvent::FocusOut:
        if (watched == m_target && static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason)
            clear();
        break;
    case QEvent::Hide:
        if (watched == m_target)
            clear();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // The target moves with any of its ancestors (a page that scrolls).
        if (m_target && isVisible() && watched->isWidgetType() && watched != this
            && (watched == m_target || static_cast<QWidget *>(watched)->isAncestorOf(m_target)))
            place();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void KeyboardFocusRing::ring(QWidget *widget)
{
    if (widget == this || widget->isWindow()) {
        clear();
        return;
    }
    m_target = widget;
    QWidget *window = widget->window();
    if (parentWidget() != window)
        setParent(window);
    place();
    show();
    raise();
}

void KeyboardFocusRing::clear()
{
    m_target = nullptr;
    hide();
}

void KeyboardFocusRing::place()
{
    if (!m_target || !parentWidget())
        return;
    const QRect around(m_target->mapTo(parentWidget(), QPoint(0, 0)), m_target->size());
    setGeometry(around.adjusted(-gap - penWidth, -gap - penWidth, gap + penWidth, gap + penWidth));
    update();
}

void KeyboardFocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(DesignTokens::primary(), penWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal half = penWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), kRadius, kRadius);
}
