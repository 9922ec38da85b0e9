/*
 * Lays a centred 48 px loader over a painted translucent square. One flag drives the fixed size,
 * the size hint and the visibility, and the constructor goes through the same setter, so they
 * agree from the start.
 */
#include "widgets/custom_loading.h"

#include "design/app_color.h"
#include "widgets/loading_animation.h"

#include <QPainter>
#include <QVBoxLayout>

CustomLoading::CustomLoading(bool visible, QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *loader = new LoadingAnimation(LoadingType::gif, LoadingSize::large);
    loader->setFixedSize(48, 48);
    layout->addWidget(loader, 0, Qt::AlignCenter);
    setLoadingVisible(visible);
}

void CustomLoading::setLoadingVisible(bool visible)
{
    // Held separately because isVisible() is also false while a parent is hidden, which would make
    // the size hint collapse.
    m_visible = visible;
    setFixedSize(visible ? QSize(120, 120) : QSize(0, 0));
    setVisible(visible);
}

QSize CustomLoading::sizeHint() const
{
    return m_visible ? QSize(120, 120) : QSize(0, 0);
}

void CustomLoading::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColor::colors().mask);
    p.drawRoundedRect(QRectF(rect()), 15, 15);
}
