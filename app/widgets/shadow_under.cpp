#include "widgets/shadow_under.h"

#include "design/theme_watch.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

ShadowUnder::ShadowUnder(QWidget *target, qreal radius, std::function<QList<BoxShadow>()> shadows)
    : QWidget(target->parentWidget()), m_target(target), m_radius(radius), m_shadows(std::move(shadows))
{
    setObjectName(target->objectName() + QStringLiteral("Shadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    target->installEventFilter(this);
    ThemeWatch::onThemeChanged(this, [this] { _follow(); });
    _follow();
}

void ShadowUnder::_follow()
{
    if (!m_target || m_target->parentWidget() != parentWidget()) {
        hide();
        return;
    }
    m_reach = int(std::ceil(BoxShadowPainter::reach(m_shadows())));
    setGeometry(m_target->geometry().adjusted(-m_reach, -m_reach, m_reach, m_reach));
    setVisible(m_target->isVisibleTo(parentWidget()));
    stackUnder(m_target);
    update();
}

bool ShadowUnder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange:
            _follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ShadowUnder::paintEvent(QPaintEvent *)
{
    if (!m_target)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(m_reach, m_reach, -m_reach, -m_reach);
    BoxShadowPainter::paint(p, box, m_radius, m_shadows());
}
