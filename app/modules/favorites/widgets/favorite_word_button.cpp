#include "modules/favorites/widgets/favorite_word_button.h"

#include "config/routes.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/async.h"
#include "framework/container.h"
#include "framework/navigator.h"
#include "global/auth_service.h"
#include "modules/favorites/services/favorite_word_service.h"
#include "utils/toast_utils.h"
#include "widgets/favorite_category_selector.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {
const QString kFavoriteButtonWordType = QStringLiteral("reroror_word");
}

FavoriteWordButton::FavoriteWordButton(
    QString wordId, QString translation, QString sourceLabel, int size, QWidget *parent)
    : QWidget(parent), m_wordId(std::move(wordId)), m_translation(std::move(translation)),
      m_sourceLabel(std::move(sourceLabel)), m_size(size)
{
    setFixedSize(size + 8, size + 8);
    setCursor(Qt::PointingHandCursor);
    fw::fireAndForget(check(), QStringLiteral("FavoriteWordButton.check"));
}

QCoro::Task<> FavoriteWordButton::check()
{
    auto *service = fw::Container::instance().tryFind<FavoriteWordService>();
    if (!service)
        co_return;
    QPointer<FavoriteWordButton> self(this);
    QCoro::Task<bool> asking = service->isWordFavorited(kFavoriteButtonWordType, m_wordId);
    const bool favorited = co_await std::move(asking);
    if (self) {
        m_favorite = favorited;
        update();
    }
}

QCoro::Task<> FavoriteWordButton::toggle()
{
    auto *auth = fw::Container::instance().tryFind<AuthService>();
    if (!auth || !auth->isLoggedInValue()) {
        ToastUtils::showInfo(QStringLiteral("请先登录"));
        fw::fireAndForget(fw::Navigator::instance().toNamed(Routes::login), QStringLiteral("FavoriteWordButton.login"));
        co_return;
    }
    auto *service = fw::Container::instance().tryFind<FavoriteWordService>();
    if (!service || m_busy)
        co_return;
    QPointer<FavoriteWordButton> self(this);
    m_busy = true;
    const QString id = m_wordId;
    bool nowFavorite = m_favorite;
    if (m_favorite) {
        QCoro::Task<bool> removal = service->unfavoriteWordByWordId(kFavoriteButtonWordType, id);
        if (co_await std::move(removal))
            nowFavorite = false;
    } else {
        QCoro::Task<QList<FavoriteCategoryResponse>> loading = service->getFavoriteCategories(false, false);
        const QList<FavoriteCategoryResponse> categories = co_await std::move(loading);
        QCoro::Task<std::optional<qint64>> choosing = FavoriteCategorySelector::show(categories);
        const std::optional<qint64> category = co_await std::move(choosing);
        if (category) {
            QCoro::Task<bool> adding = service->favoriteWord(*category, id, kFavoriteButtonWordType);
            const bool added = co_await std::move(adding);
            if (added)
                nowFavorite = true;
        }
    }
    if (!self)
        co_return;
    m_favorite = nowFavorite;
    m_busy = false;
    update();
}

void FavoriteWordButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        fw::fireAndForget(toggle(), QStringLiteral("FavoriteWordButton.toggle"));
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void FavoriteWordButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF box((width() - m_size) / 2.0, (height() - m_size) / 2.0, m_size, m_size);
    AppIcon::paint(p, m_favorite ? Icons::favorite : Icons::favorite_border, box,
        m_favorite ? DesignTokens::error() : DesignTokens::secondaryText(DesignTokens::isDark()));
}
