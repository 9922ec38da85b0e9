#pragma once

#include <QPointer>
#include <QWidget>

class BannerWidget;
class FeedsController;
class GreetingCard;
class QStackedLayout;

/// The top of the discover tab at a fixed aspect ratio: a shimmering skeleton while banners
/// load, the greeting card when there are none, else the banner carousel.
class HomeBannerSection : public QWidget {
    Q_OBJECT
public:
    enum class Shown { skeleton, greeting, banners };

    HomeBannerSection(FeedsController *controller, qreal aspectRatio, QWidget *parent = nullptr);

    Shown shown() const { return m_shown; }
    qreal aspectRatio() const { return m_aspectRatio; }
    GreetingCard *greetingCard() const { return m_greeting; }
    BannerWidget *bannerWidget() const { return m_banners; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void sync();

    QPointer<FeedsController> m_controller;
    qreal m_aspectRatio;
    Shown m_shown = Shown::skeleton;
    QWidget *m_holder = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_skeleton = nullptr;
    GreetingCard *m_greeting = nullptr;
    BannerWidget *m_banners = nullptr;
};

/// The card shown when there are no banners: the greeting of the hour, the day's motto and the
/// chip's label on a blue gradient. A tap draws a new greeting.
class GreetingCard : public QWidget {
    Q_OBJECT
public:
    explicit GreetingCard(FeedsController *controller, QWidget *parent = nullptr);

    QString greeting() const;
    QString motto() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<FeedsController> m_controller;
};
