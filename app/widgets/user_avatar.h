#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class DefaultAvatarWidget;
class ProgressSpinner;
struct UserInfoBean;

/// A user's uploaded picture from the server in a circle, with a generated avatar standing in
/// while none is given or when it cannot be loaded. It chooses, in order: `avatarUrl`; a
/// generated avatar of `name` and `seed`; with `followCurrentUser`, the signed-in user's picture
/// or generated avatar (rebuilt whenever UserManager's record changes); else a generated avatar
/// that follows the signed-in user by itself.
///
/// Pictures come through NetworkImageCache (relative addresses completed with
/// `AppUtils::appendHost`) and are scaled to cover the box; a spinner of 30% of the box turns
/// while one loads.
class UserAvatar : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, picture, generated };

    UserAvatar(qreal width, qreal height, std::optional<QString> avatarUrl = std::nullopt,
               std::optional<QString> name = std::nullopt, std::optional<QString> seed = std::nullopt,
               bool followCurrentUser = false, QWidget *parent = nullptr);
    ~UserAvatar() override;

    State state() const { return m_state; }
    /// The completed address of the picture asked for (kept after it failed); empty when the
    /// choice needed none.
    QString resolvedUrl() const { return m_resolvedUrl; }
    /// The decoded picture; null unless the state is `picture`.
    QImage image() const { return m_image; }
    /// The generated avatar shown; null unless the state is `generated`.
    DefaultAvatarWidget *fallback() const;
    /// The spinner; visible only while loading.
    ProgressSpinner *spinner() const { return m_spinner; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void stateChanged(UserAvatar::State state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void userChanged(const UserInfoBean &user);
    void showPicture(const QString &address);
    /// The generated avatar a failed picture leaves behind.
    void showFailureFallback();
    void showGenerated(std::optional<QString> name, std::optional<QString> seed);
    void showCurrentUserGenerated();
    void setState(State state);
    void placeChildren();
    QCoro::Task<> loadPicture(QString url, quint64 generation);

    qreal m_width;
    qreal m_height;
    std::optional<QString> m_avatarUrl;
    std::optional<QString> m_name;
    std::optional<QString> m_seed;
    bool m_followCurrentUser;

    State m_state = State::generated;
    QString m_resolvedUrl;
    QImage m_image;
    quint64 m_generation = 0;
    /// Whether what is shown was taken from the signed-in user's record.
    bool m_showsCurrentUser = false;
    /// The record's fields last shown, so that an unchanged record does not reload the picture.
    QString m_userKey;
    QPointer<DefaultAvatarWidget> m_fallback;
    ProgressSpinner *m_spinner = nullptr;
};
