#include "widgets/page_loading.h"

#include "widgets/loading_animation.h"

#include <QVBoxLayout>

PageLoading::PageLoading(const QString &message, QWidget *parent) : QWidget(parent), m_message(message)
{
    setObjectName(QStringLiteral("PageLoading"));
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(new LoadingAnimation(LoadingType::gif, LoadingSize::large, message), 0, Qt::AlignCenter);
    column->addStretch(1);
}
