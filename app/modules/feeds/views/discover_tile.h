#pragma once

#include "design/app_icon.h"
#include <QAbstractButton>
#include <QColor>

/// One tappable entry of the discover tab, in the look of its area: a quick entry (icon over
/// label), a learning-mode tile, the wordbook-store row, a feature card or a tool cell.
class DiscoverTile : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { quickEntry, mode, store, feature, tool };

    DiscoverTile(Kind kind, QString title, QString subtitle, IconName glyph, QColor accent, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    QColor accent() const { return m_accent; }
    /// The title as painted.
    QString shownTitle() const;
    /// The least width that shows a tool's name whole on one line at the current text scale.
    int toolWidthNeeded() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_kind == Kind::feature; }
    int heightForWidth(int width) const override { return heightAt(width); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void paintQuickEntry(QPainter &p, bool dark);
    void paintMode(QPainter &p, bool dark);
    void paintStore(QPainter &p, bool dark);
    void paintFeature(QPainter &p, bool dark);
    void paintTool(QPainter &p, bool dark);
    QRectF titleRectTool() const;
    /// The height the tile's texts need at `width`, at the current text scale.
    int heightAt(int width) const;

    Kind m_kind;
    QString m_title;
    QString m_subtitle;
    IconName m_glyph;
    QColor m_accent;
    bool m_hover = false;
};

/// The header line of a discover area: a title, a short vertical rule and a tagline.
QWidget *discoverHeader(const QString &title, const QString &tagline);
/// A rounded card in the discover tab's light or dark styling, holding `content`.
QWidget *discoverCard(QWidget *content, const QMargins &padding);
/// Pushes `route` on top of the home.
void openDiscoverRoute(const QString &route);
