#pragma once

#include "design/box_shadow.h"
#include "design/icon_name.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <utility>

/// A round avatar: the picture at a URL (kept at twice the shown size), a tinted person
/// placeholder while it loads, when it fails and for an empty address.
class AvatarCircle : public QWidget {
    Q_OBJECT
public:
    AvatarCircle(const QString &url, int diameter, const QColor &tint, QWidget *parent = nullptr);

    /// A thin ring drawn over the picture's edge.
    void setRim(const QColor &colour, qreal width);

    bool hasPicture() const { return !m_picture.isNull(); }
    QSize pictureSize() const { return m_picture.size(); }
    const QString &url() const { return m_url; }

Q_SIGNALS:
    void settled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void load();

    QString m_url;
    int m_diameter;
    QColor m_tint;
    QColor m_rim;
    qreal m_rimWidth = 0;
    QImage m_picture;
};

/// One place of a podium.
struct PodiumEntry {
    QString name;
    QString avatarUrl;
    qint64 rank = 0;
    QString caption; ///< under the name, in the place colour
    QString chip; ///< on the fire chip under the caption; empty for none
    QString baseChip; ///< on the base block's chip; empty for none
    IconName baseIcon; ///< before the base block's chip text
};

/// Podium sizes of one ranking.
struct PodiumMetrics {
    std::array<int, 3> avatar; ///< first, second, third place
    std::array<int, 3> raise;
    std::array<int, 3> base;
    int upperHeight;
    int gapBelow; ///< between the title and the podium
    int baseGap; ///< between the user columns and the base blocks
};

namespace RankingWidgets {
/// Paints, under its children, the glows and shadows of the parts it is told of: a part cannot
/// paint beyond its own bounds, and a glow reaches into the room around it.
class GlowStage : public QWidget {
public:
    /// Paints in this widget's coordinates; the rectangle is the part's.
    using Paint = std::function<void(QPainter &, const QRectF &)>;

    void addGlow(QWidget *part, Paint paint);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Glow {
        QPointer<QWidget> part;
        Paint paint;
    };
    QList<Glow> m_glows;
};

/// The address of an avatar: a web address unchanged, else the server's base URL before it (a
/// leading "file://" dropped, a "/" put in front when missing); empty stays empty.
QString getFullAvatarUrl(const QString &avatar);
/// Gold, silver, bronze for ranks 1–3, none otherwise.
std::optional<QColor> getRankColor(qint64 rank);
/// First, second and third place of the podium entries (rank 1/2/3 first, else list order).
template <typename T>
std::array<std::optional<T>, 3> podiumPlaces(const QList<T> &entries, std::function<qint64(const T &)> rankOf)
{
    std::array<std::optional<T>, 3> out;
    for (int place = 0; place < 3; ++place) {
        if (entries.size() <= place)
            break;
        for (const T &e : entries) {
            if (rankOf(e) == place + 1) {
                out[place] = e;
                break;
            }
        }
        if (!out[place])
            out[place] = entries[place];
    }
    return out;
}
/// The halo, ring shadow and base glow of a podium place in colour `c`.
QColor podiumHalo(const QColor &c);
QList<BoxShadow> podiumRingShadow(const QColor &c);
QList<BoxShadow> podiumBaseShadow(const QColor &c);
/// The base block's fill from its top to its bottom.
std::pair<QColor, QColor> podiumBaseGradient(const QColor &c, bool dark);
/// The "荣誉殿堂" card with the podium of `places` (first, second, third).
QWidget *buildPodiumCard(
    bool dark, const std::array<std::optional<PodiumEntry>, 3> &places, const PodiumMetrics &metrics);
/// Loading, error (with "重试") and empty views.
QWidget *buildLoadingView(const QString &message);
QWidget *buildErrorView(bool dark, const QString &message, const QColor &accent, std::function<void()> retry);
QWidget *buildEmptyView(bool dark, const QString &message, bool people);
/// A card over the bottom edge of `host`, kept there as `host` resizes.
void pinToBottom(QWidget *card, QWidget *host);
} // namespace RankingWidgets
