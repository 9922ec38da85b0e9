#pragma once

#include <QColor>
#include <QPair>
#include <QString>
#include <QWidget>

#include <optional>

/// The four looks of a generated avatar, in index order.
enum class DefaultAvatarStyle { gradient, solid, pattern, icon };

/// A generated circular avatar: a colour or gradient picked by the seed and the name's first
/// user-perceived character. Given neither name nor seed (the icon look: no seed), it follows the
/// signed-in user of UserManager, taking their id as seed and nickname as fallback name.
class DefaultAvatarWidget : public QWidget {
    Q_OBJECT
public:
    explicit DefaultAvatarWidget(qreal size, std::optional<QString> name = std::nullopt,
                                 std::optional<QString> seed = std::nullopt, bool showBorder = false,
                                 DefaultAvatarStyle style = DefaultAvatarStyle::gradient, QWidget *parent = nullptr);

    /// Index 0..9 into the colour tables: a deterministic unsigned hash of the seed (the empty
    /// text when absent) modulo 10, so no seed can give a negative index.
    static int colorIndex(const std::optional<QString> &seed);
    /// The name's first grapheme cluster, upper-cased; else that of `fallbackName`; else "U".
    static QString displayCharacter(const std::optional<QString> &name, const QString &fallbackName = {});
    static QColor tableColor(int index);
    static QPair<QColor, QColor> tableGradient(int index);

    /// Whether the avatar should take its seed and fallback name from the signed-in user.
    bool followsCurrentUser() const;
    /// Seed and fallback name of the signed-in user, for an avatar that follows them (set from
    /// UserManager on construction and on every change of its record).
    void setCurrentUser(const QString &userId, const QString &nickname);

    QString character() const { return displayCharacter(m_name, m_fallbackName); }
    int index() const { return colorIndex(m_seed ? m_seed : m_userSeed); }
    qreal diameter() const { return m_size; }
    DefaultAvatarStyle avatarStyle() const { return m_style; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintCharacter(QPainter &painter, const QRectF &circle) const;
    void paintPersonIcon(QPainter &painter, const QRectF &circle) const;

    qreal m_size;
    std::optional<QString> m_name;
    std::optional<QString> m_seed;
    std::optional<QString> m_userSeed;
    QString m_fallbackName;
    bool m_showBorder;
    DefaultAvatarStyle m_style;
};
