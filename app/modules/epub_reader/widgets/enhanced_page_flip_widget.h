#pragma once

#include "framework/observable.h"

#include <QColor>
#include <QImage>
#include <QMap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>

class QPainter;

/// The curl's shape and shading: the bent part's share of the width and three strengths.
struct EnhancedPageFlipSettings {
    double radius = 0.18;
    double shadow = 0.75;
    double highlight = 0.9;
    double edge = 0.9;
};

/// Paints a captured page bent over like paper: image columns squeezed towards the fold and
/// stretched by a travelling sine, a soft outer shadow, and the fold's shadow, highlight and lines.
class EnhancedPageFlipEffect {
public:
    using Settings = EnhancedPageFlipSettings;

    /// `progress` 1: flat, 0: turned away completely.
    static void paint(QPainter &painter, QSizeF size, double progress, const QImage &image, const QColor &paper,
        const Settings &settings = {});
    static void _paintCurlEdge(
        QPainter &painter, QSizeF size, double r, double p, double f, const Settings &settings = {});

    /// The blur's sigma for a radius (0 for none).
    static double sigmaOf(double radius) { return radius > 0 ? 0.57735 * radius + 0.5 : 0; }
    /// `profile` blurred with a Gaussian of `sigma` (values beyond the ends count as `outside`).
    static QList<double> blurred(const QList<double> &profile, double sigma, double outside = 0);
};

/// The page-curl turner: the page on show and the one under it as live views, the page being
/// turned drawn from a picture of itself through `EnhancedPageFlipEffect`. Dragging left curls
/// the page; a release at progress 0.95 or less completes the turn, above it the page falls back.
/// A drag to the right always turns back one page.
class EnhancedPageFlipWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int turnMs = 450;
    static constexpr double forwardCutOff = 0.8;
    static constexpr double backwardCutOff = 0.1;
    static constexpr int captureDelayMs = 80;

    enum class Direction { none, forward, backward };

    /// `buildPage` makes the view of a page (owned by the turner); `onPageTurned` hears the new
    /// index after every completed turn.
    EnhancedPageFlipWidget(int pageCount, std::function<QWidget *(int)> buildPage, int startIndex, QColor paper,
        std::function<void(int)> onPageTurned, QWidget *parent = nullptr);
    ~EnhancedPageFlipWidget() override;

    // The turner's shared values: the captured pictures, the page being turned (-1 at rest) and
    // the page on display as the layers see it.
    QMap<int, QImage> enhancedFlipImageData;
    fw::Observable<int> enhancedFlipCurrentPage{ -1 };
    fw::Observable<int> enhancedFlipCurrentPageIndex{ 0 };

    int pageCount() const { return m_count; }
    int currentIndex() const { return m_current; }
    Direction direction() const { return m_direction; }
    double progressOf(int page) const { return page >= 0 && page < m_progress.size() ? m_progress[page] : 1; }
    void setProgress(int page, double value);
    /// The live view of the page on display (null while it is drawn curled).
    QWidget *liveView(int page) const;
    bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }

    void _turnPage(double dx);
    /// A drag's release, a turn forward and a turn back: each is refused while another turn or
    /// release is under way.
    QCoro::Task<> _onDragFinish();
    QCoro::Task<> nextPage();
    QCoro::Task<> previousPage();
    bool isTurning() const { return m_turning; }

Q_SIGNALS:
    /// A turn or a drag's release has come to rest.
    void turnFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool _isLastPage() const { return m_current == m_count - 1; }
    /// Moves `page`'s progress to `target`, linearly at a full run per 450 ms.
    QCoro::Task<> animateTo(int page, double target);
    QCoro::Task<> _turnForward();
    QCoro::Task<> _turnBackward();
    void rebuild();
    void scheduleCapture(int page);
    void onTurningChanged();
    void paintCurl(QPainter &painter);

    int m_count;
    std::function<QWidget *(int)> m_build;
    QColor m_paper;
    std::function<void(int)> m_onTurned;
    int m_current = 0;
    Direction m_direction = Direction::none;
    QList<double> m_progress;
    QMap<int, QPointer<QWidget>> m_live;
    QWidget *m_canvas = nullptr;
    QVariantAnimation m_animation;
    int m_animatedPage = -1;
    bool m_turning = false;
};
