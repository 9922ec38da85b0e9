/*
 * Shows one loading animation that gets its message at construction, so a new message means
 * building a new animation in the same layout.
 */
#include "widgets/page_loading.h"

#include "widgets/loading_animation.h"

#include <QVBoxLayout>

PageLoading::PageLoading(const QString &message, QWidget *parent) : QWidget(parent), m_message(message)
{
    setObjectName(QStringLiteral("PageLoading"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _build();
}

void PageLoading::_build()
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    if (m_animation) {
        // deleteLater() frees the old animation only once control is back in the event loop.
        // Taking it out of the layout and hiding it now keeps it from sharing the page with its
        // replacement.
        column->removeWidget(m_animation);
        m_animation->hide();
        m_animation->deleteLater();
    }
    // The GIF variant in its large size, on its card, filling the page.
    m_animation = new LoadingAnimation(LoadingType::gif, LoadingSize::large, m_message, std::nullopt, true, true, this);
    column->addWidget(m_animation, 1);
}

void PageLoading::setMessage(const QString &message)
{
    if (message == m_message)
        return;
    m_message = message;
    _build();
}
