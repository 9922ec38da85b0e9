/*
 * Shows one of three things in a fixed box: a spinner while a picture loads, the picture cropped
 * to an oval, or a generated avatar child. rebuild() picks the source; showPicture() starts a load
 * whose result arrives in loadPicture(), and a failure ends in showFailureFallback(). Both
 * showPicture() and showGenerated() raise m_generation, which makes a load already under way
 * discard its result. userChanged() repeats the choice only when the display depends on the
 * signed-in user.
 */
#include "widgets/user_avatar.h"

#include "design/design_tokens.h"
#include "design/theme_watch.h"
#include "framework/async.h"
#include "global/services/network_image_cache.h"
#include "global/user_manager.h"
#include "utils/app_utils.h"
#include "utils/log_utils.h"
#include "widgets/default_avatar_widget.h"
#include "widgets/progress_spinner.h"

#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <cmath>

namespace {

const QString kUserAvatarTag = QStringLiteral("UserAvatar");

bool userAvatarHasText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// The separator keeps field borders visible: id "1" with nickname "23" and id "12" with nickname
// "3" would otherwise give the same key. An absent field and an empty one count as equal.
QString userKey(const UserInfoBean &user)
{
    return user.userId.value_or(QString()) + QChar(0x1F) + user.nickname.value_or(QString()) + QChar(0x1F) +
           user.avatar.value_or(QString());
}

} // namespace

UserAvatar::UserAvatar(qreal width, qreal height, std::optional<QString> avatarUrl, std::optional<QString> name,
                       std::optional<QString> seed, bool followCurrentUser, QWidget *parent)
    : QWidget(parent)
    , m_width(width)
    , m_height(height)
    , m_avatarUrl(std::move(avatarUrl))
    , m_name(std::move(name))
    , m_seed(std::move(seed))
    , m_followCurrentUser(followCurrentUser)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);

    // A 48 by 48 box gives 14.4, rounded to 14; the lower bound of 1 keeps a tiny box from asking
    // for a spinner of size 0.
    const int side = std::max(1, int(std::round(0.3 * std::min(width, height))));
    m_spinner = new ProgressSpinner(side, 2, DesignTokens::primary(), this);
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->hide();
    ThemeWatch::onThemeChanged(this, [this] { m_spinner->setArcColor(DesignTokens::primary()); });

    if (m_followCurrentUser) {
        const fw::Observable<UserInfoBean> &current = UserManager::instance().userInfo;
        // Taken before subscribing, so a notification that carries the same record is dropped in
        // userChanged().
        m_userKey = userKey(current.value());
        current.subscribe(this, [this](const UserInfoBean &user) { userChanged(user); });
    }
    // Comes after the spinner is created, because each branch ends in setState(), which uses it.
    rebuild();
}

UserAvatar::~UserAvatar() = default;

DefaultAvatarWidget *UserAvatar::fallback() const
{
    return m_fallback;
}

QSize UserAvatar::sizeHint() const
{
    return {int(std::ceil(m_width)), int(std::ceil(m_height))};
}

void UserAvatar::rebuild()
{
    m_showsCurrentUser = false;
    m_resolvedUrl.clear();
    if (userAvatarHasText(m_avatarUrl)) {
        // An empty address counts as none, whereas an empty name or seed below still counts as
        // given and selects the generated avatar.
        showPicture(*m_avatarUrl);
    } else if (m_name || m_seed) {
        showGenerated(m_name, m_seed);
    } else if (m_followCurrentUser) {
        m_showsCurrentUser = true;
        const QString avatar = UserManager::instance().getAvatar();
        if (!avatar.isEmpty())
            showPicture(avatar);
        else
            showCurrentUserGenerated();
    } else {
        // Given nothing, the generated avatar follows the signed-in user by itself.
        showGenerated(std::nullopt, std::nullopt);
    }
}

void UserAvatar::userChanged(const UserInfoBean &user)
{
    const QString key = userKey(user);
    if (key == m_userKey)
        return;
    // Updated even when the display does not depend on the user, so the next comparison is made
    // against the latest record.
    m_userKey = key;
    if (!m_showsCurrentUser)
        return;
    // After a given address failed only the stand-in depends on the user; don't load it again.
    if (userAvatarHasText(m_avatarUrl))
        showCurrentUserGenerated();
    else
        rebuild();
}

void UserAvatar::showPicture(const QString &address)
{
    // Marks this request as the current one; the number travels with the load and is compared when
    // it returns.
    const quint64 generation = ++m_generation;
    if (m_fallback) {
        // deleteLater() waits for the event loop, so hiding takes the old avatar off the screen at
        // once.
        m_fallback->hide();
        m_fallback->deleteLater();
    }
    m_image = QImage();
    m_resolvedUrl = AppUtils::appendHost(address);
    // Set before the load starts, since a coroutine may finish without suspending and its final
    // state must not be overwritten by loading.
    setState(State::loading);
    fw::fireAndForget(loadPicture(m_resolvedUrl, generation), QStringLiteral("UserAvatar.load"));
}

// The address is taken by value so that the coroutine frame owns a copy for as long as the load is
// suspended.
QCoro::Task<> UserAvatar::loadPicture(QString url, quint64 generation)
{
    QPointer<UserAvatar> self(this);
    auto loading = NetworkImageCache::instance().load(QUrl(url));
    const ImageLoadResult result = co_await loading;
    // The pointer is tested first because reading m_generation needs a living widget. If request 1
    // returns after request 2 has begun, 1 differs from 2 and the late picture is dropped.
    if (!self || generation != m_generation)
        co_return;
    if (result.ok()) {
        m_image = result.image;
        setState(State::picture);
        co_return;
    }
    LogUtils::printLog(
        kUserAvatarTag, QStringLiteral("头像加载失败: ") + result.error, QStringLiteral("ImageLoad"), LogLevel::debug);
    showFailureFallback();
}

// Follows the order of rebuild() without its picture steps, which would ask for the failed address
// again. m_resolvedUrl stays as it was.
void UserAvatar::showFailureFallback()
{
    if (m_name || m_seed) {
        showGenerated(m_name, m_seed);
    } else if (m_followCurrentUser) {
        m_showsCurrentUser = true;
        showCurrentUserGenerated();
    } else {
        showGenerated(std::nullopt, std::nullopt);
    }
}

void UserAvatar::showCurrentUserGenerated()
{
    UserManager &users = UserManager::instance();
    const std::optional<QString> &id = users.userInfo.value().userId;
    // Without a user id the generated avatar is seeded from getUuid() instead.
    showGenerated(users.userInfo.value().nickname, userAvatarHasText(id) ? *id : users.getUuid());
}

// Both arguments are taken by value because they are moved on; m_name and m_seed stay intact for a
// later call.
void UserAvatar::showGenerated(std::optional<QString> name, std::optional<QString> seed)
{
    ++m_generation; // a load still under way no longer decides what is shown
    m_image = QImage();
    if (m_fallback) {
        m_fallback->hide();
        m_fallback->deleteLater();
    }
    m_fallback =
        new DefaultAvatarWidget(m_width, std::move(name), std::move(seed), true, DefaultAvatarStyle::gradient, this);
    m_fallback->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeChildren();
    // A child created after its parent was shown stays hidden until asked; it is placed first so
    // that it appears in position.
    m_fallback->show();
    setState(State::generated);
}

void UserAvatar::setState(State state)
{
    // Done even when the state stays the same, since one picture or avatar may have replaced
    // another. The state starts as generated, so a first generated avatar emits no signal.
    m_spinner->setVisible(state == State::loading);
    update();
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void UserAvatar::placeChildren()
{
    // The box may be laid out smaller than asked (a ring around it): fit what it holds.
    const int side = std::min(width(), height());
    if (m_fallback) {
        m_fallback->setFixedSize(side, side);
        m_fallback->move((width() - side) / 2, (height() - side) / 2);
    }
    const int spin = std::max(1, int(std::round(0.3 * side)));
    m_spinner->setFixedSize(spin, spin);
    m_spinner->move((width() - spin) / 2, (height() - spin) / 2);
}

void UserAvatar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void UserAvatar::paintEvent(QPaintEvent *)
{
    if (m_state != State::picture || m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    QPainterPath oval;
    oval.addEllipse(box);
    painter.setClipPath(oval);
    // Cover: scale until both sides are filled, crop the overflow evenly.
    const QSizeF source = m_image.size();
    // For a 200 by 100 picture in a 40 by 40 box the scale is max(0.2, 0.4) = 0.4, so a 100 by 100
    // part is shown, cut from x 50. The null check above keeps these divisions from having a zero
    // divisor.
    const qreal scale = std::max(box.width() / source.width(), box.height() / source.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    const QRectF crop((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2, shown.width(),
                      shown.height());
    painter.drawImage(box, m_image, crop);
}
