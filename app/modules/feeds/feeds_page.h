#pragma once

#include <QPointer>
#include <QWidget>

class FeedsController;
class HomeBannerSection;
class QScrollArea;
class QVBoxLayout;
class UnifiedAppBar;

/// The discover tab: the home app bar over a scrolling column of at most 1200 wide. Up to 800
/// wide it stacks the banner section (16:9), the entry areas, the quote of the day and the latest
/// announcements; wider, the banners run at 4:1 over the quick entries and two columns (5 : 3):
/// study dashboard and discovery zone beside the quote, the tools and the announcements.
class FeedsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int desktopMinWidth = 801;
    static constexpr int maxContentWidth = 1200;

    explicit FeedsPage(QWidget *parent = nullptr);

    bool isDesktopLayout() const { return m_desktop; }
    UnifiedAppBar *appBar() const { return m_appBar; }
    HomeBannerSection *bannerSection() const { return m_bannerSection; }
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildContent(bool desktop);
    QWidget *buildMobileLayout();
    QWidget *buildDesktopLayout();
    QWidget *_buildDailyInspiration();
    QWidget *_buildBottomAnnouncements();

    QPointer<FeedsController> m_controller;
    UnifiedAppBar *m_appBar = nullptr;
    QScrollArea *m_scroll = nullptr;
    HomeBannerSection *m_bannerSection = nullptr;
    bool m_desktop = false;
    bool m_built = false;
};
