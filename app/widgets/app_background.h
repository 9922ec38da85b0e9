#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <optional>

/// The page background wrapped around nearly every screen: the theme's soft gradient and the
/// decorative pattern, or the chosen background image under a tint with the pattern over it; the
/// screen's content sits on top and fills it.
///
/// The first paint at a look (size, dark flag, scheme colours, image) draws directly, the plain
/// look from a quarter-size copy of its soft layer. It is kept in one pixmap that every background
/// of that look shares (the home's tabs, pages at the window's size), so a repaint is one copy:
/// with an image once most of it is painted again, the plain look once a background is shown
/// again after painting it (a tab or page returned to). Small repaints draw directly until then.
/// Frosted panels ask for the pixmap.
///
/// A background inside another of the same darkness (a page in one of the home's tabs, or any
/// screen shown in its content area) paints the outer one's picture at its place: one picture
/// runs under the home's translucent sidebar and the page beside it, without an edge between them.
class AppBackground : public QWidget {
    Q_OBJECT
public:
    /// What the last build showed.
    enum class Look {
        scaffold, ///< page colour, gradient, pattern
        imageContainer, ///< gradient, image (when it loaded), tint, pattern
    };

    /// `child` (owned) fills the background; `darkOverride` fixes dark or light, else the theme decides.
    explicit AppBackground(
        QWidget *child = nullptr, std::optional<bool> darkOverride = std::nullopt, QWidget *parent = nullptr);
    ~AppBackground() override;

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

    /// The background whose picture the nearest one among `widget`'s ancestors shows (what a
    /// frosted panel on it blurs), or null.
    static AppBackground *enclosing(const QWidget *widget);
    /// The background whose picture this one paints: the outermost one around it in its window
    /// that is reached through backgrounds of its darkness, else itself.
    AppBackground *pictureSource() const;

    bool isDark() const;
    Look look() const { return m_look; }
    /// Whether the chosen image decoded and is painted.
    bool imageShown() const { return !m_image.isNull(); }

    /// The painted background at the widget's size (what frosted panels blur); inside another
    /// background, a copy of the part of that one's pixmap it covers.
    QPixmap backgroundPixmap();
    /// Counts re-made backgrounds (of the picture source); frosted panels compare it to know when
    /// to blur again.
    quint64 generation() const { return pictureSource()->m_generation; }

    /// The image source the theme service's background state names: ":/<path>" for an asset,
    /// the path for an existing file, empty when there is none.
    static QString imageSource();

    /// The page colour, the gradient and the soft circles at full resolution. The plain look
    /// shows them enlarged from a quarter-size copy, within a few levels of this.
    static void paintSoftLayer(QPainter &painter, const QSizeF &size, bool dark);

Q_SIGNALS:
    /// The painted background changed (theme, image or size).
    void backgroundChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    /// Repaints when `source`, whose picture this one shows, changes it.
    void follow(AppBackground *source);
    /// Paints `region` (in this background's coordinates) of its picture for `shown`, the
    /// background on the screen (this one or one inside it), with the caching choices.
    void paintPicture(QPainter &painter, const QRegion &region, AppBackground &shown);
    /// This background's own picture at its size, made or taken from another of its look.
    QPixmap ownPixmap();
    QString cacheKey() const;
    /// Takes the pixmap of `key` from another background that keeps it; false when none does.
    bool adoptShared(const QString &key);
    /// Whether some background painted `key` directly already.
    static bool paintedDirectly(const QString &key);
    void paintBackground(QPainter &painter, const QSize &size) const;
    /// The plain look's soft layer at a quarter of `size`, made again when the key changes.
    const QImage &softLayer(const QSize &size) const;

    QPointer<QWidget> m_child;
    std::optional<bool> m_darkOverride;
    Look m_look = Look::scaffold;
    QString m_imageSource;
    QPixmap m_image;
    QPixmap m_cache;
    QString m_cacheKey;
    QString m_paintedKey; ///< the key this background last painted mostly, without the pixmap
    bool m_shownAgain = false; ///< shown after a paint, not painted mostly since
    mutable QImage m_softLayer;
    mutable QString m_softLayerKey;
    quint64 m_generation = 0;
    QPointer<AppBackground> m_followed; ///< the outer background whose changes this one repaints for
};
