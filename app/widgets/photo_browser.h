#pragma once

#include "widgets/photo_item.h"

#include <QList>
#include <QWidget>

#include <QCoroTask>

class QLabel;
class PhotoPageView;
class ZoomableImageView;

/// The full-screen picture viewer: a black page paging horizontally through `items`, each
/// picture zoomable and pannable, with a "2 / 3" page indicator when there is more than one
/// and a back arrow at the top left. It is shown on the window's modal layer.
class PhotoBrowser : public QWidget {
    Q_OBJECT
public:
    explicit PhotoBrowser(QList<PhotoItem> items, int initialIndex = 0, QWidget *parent = nullptr);
    ~PhotoBrowser() override;

    /// Shows a browser over the whole window and completes when it is closed. Without a window
    /// it logs and completes at once.
    static QCoro::Task<> open(QList<PhotoItem> items, int initialIndex = 0);

    int currentIndex() const { return m_currentIndex; }
    int count() const { return int(m_items.size()); }
    QList<PhotoItem> items() const { return m_items; }
    ZoomableImageView *pageAt(int index) const;
    PhotoPageView *pageView() const { return _controller; }
    /// "2 / 3"; empty when there is only one item (no indicator is shown).
    QString indicatorText() const;

    /// Leaves the browser (what the back arrow does).
    void leave();

    QSize sizeHint() const override;

Q_SIGNALS:
    void currentIndexChanged(int index);
    void left();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ZoomableImageView *buildPage(const PhotoItem &item);
    void loadAround(int index);
    void pageChanged(int index);
    void placeOverlays();

    QList<PhotoItem> m_items;
    QList<bool> m_started;
    int m_currentIndex = 0;
    PhotoPageView *_controller = nullptr;
    QLabel *m_indicator = nullptr;
    QWidget *m_back = nullptr;
};
