#pragma once

#include "base/bean/banner_model.h"
#include "framework/observable.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

#include <memory>

class QVariantAnimation;

/// The discover tab's image carousel: endless pages over the banners (opening on page 10000),
/// one dot per banner, a turn to the next page every 5 s while there is more than one, and a
/// tap that opens the banner's link: a route name as a route, the annual-report site as the
/// report, any other http(s) address in the in-app web page. Pictures shimmer while they load
/// and show a placeholder when they fail; only http and https pictures are fetched.
class BannerWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int initialPage = 10000;
    static constexpr qint64 advanceIntervalMs = 5000;
    static constexpr int turnDurationMs = 500;

    enum class ImageState { loading, loaded, failed };

    /// `banners` must outlive the widget (it is a controller's observable).
    explicit BannerWidget(const fw::ObservableList<BannerModel> &banners, QWidget *parent = nullptr);
    ~BannerWidget() override;

    int currentPage() const { return _currentPage; }
    /// The banner index page `page` shows (a non-negative remainder).
    int realIndex(int page) const;
    int bannerCount() const;
    bool isAutoAdvancing() const { return m_timerRunning; }
    ImageState imageState(int bannerIndex) const;

    /// Turns to `page` (animated unless animations are off).
    void animateToPage(int page);
    /// What a tap on the page of banner `bannerIndex` does.
    void handleTap(int bannerIndex);

    static void setAnimationsEnabled(bool enabled);

    /// The pages a tap on a web address opens, from the features above the kit; start-up installs
    /// them. Without them a web address is logged and not opened.
    struct LinkPages {
        std::function<bool(const QString &link)> isAnnualReport;
        std::function<void(const QString &link, int year)> openAnnualReport;
        std::function<QWidget *(const QString &link, const QString &title)> webPage;
    };
    static void setLinkPages(LinkPages pages);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width * 9 / 16; }
    QSize sizeHint() const override { return {640, 360}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void scheduleTick();
    void tick();
    void loadImages();
    void paintPage(QPainter &p, const QRectF &box, int bannerIndex);

    const fw::ObservableList<BannerModel> &m_banners;
    int _currentPage = initialPage;
    qreal m_offset = 0; // share of a page the view is dragged or turned by (positive: towards the next)
    bool m_timerRunning = false;
    bool m_timerCancelled = false;
    std::unique_ptr<QObject> m_timerContext;
    QVariantAnimation *m_turn = nullptr;
    bool m_pressed = false;
    bool m_dragged = false;
    qreal m_pressX = 0;
    QHash<QString, QImage> m_images;
    QHash<QString, ImageState> m_states;
    static bool s_animations;
};
