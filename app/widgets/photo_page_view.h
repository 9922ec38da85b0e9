#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;
class ZoomableImageView;

/// A horizontal pager of zoomable pictures, one page per view width. A zoomed picture pans
/// first; drags it cannot use move the pages, and on release the pager settles on the nearest
/// page (a drag of more than a sixth of the width turns the page). Left and Right keys page too.
class PhotoPageView : public QWidget {
    Q_OBJECT
public:
    static constexpr int settleMs = 250;

    /// Takes ownership of `pages`, shown in list order, starting at `initialPage`.
    explicit PhotoPageView(QList<ZoomableImageView *> pages, int initialPage = 0, QWidget *parent = nullptr);

    int count() const { return int(m_pages.size()); }
    int currentPage() const { return m_current; }
    ZoomableImageView *page(int index) const;
    /// Shows page `index` (clamped to the pages); animated slides like a swipe.
    void setCurrentPage(int index, bool animated = true);
    /// How far the strip is dragged away from the current page, in pixels.
    qreal dragOffset() const { return m_drag; }

Q_SIGNALS:
    void currentPageChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void dragBy(qreal dx);
    void dragEnded();
    void layoutStrip();

    QWidget *m_strip = nullptr;
    QList<ZoomableImageView *> m_pages;
    int m_current = 0;
    qreal m_drag = 0;
    QVariantAnimation *m_slide = nullptr;
};
