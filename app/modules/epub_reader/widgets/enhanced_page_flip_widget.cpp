/*
 * Shows a stack of pages as live widgets and turns them with a curl painted from a still picture
 * of the page. A drag moves the page's progress through _turnPage(), and _onDragFinish() then
 * completes the turn or lets the page fall back; nextPage() and previousPage() run the same turns
 * without a drag. Progress changes repaint a canvas above the live views, where paintCurl() hands
 * the pictures to the static effect. The page being turned is held in enhancedFlipCurrentPage,
 * whose changes swap live view and picture and request captures. m_turning lets one release or
 * turn run at a time.
 */
#include "modules/epub_reader/widgets/enhanced_page_flip_widget.h"

#include "framework/async.h"
#include "framework/clock.h"
#include "framework/picture.h"
#include "modules/epub_reader/epub_reader_style.h"

#include <QCoroSignal>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

/// Draws `alpha(x) × alpha(y)` of `colour` as one picture: the separable form of a blurred box.
void paintProfile(
    QPainter &painter, double x0, double y0, const QList<double> &xs, const QList<double> &ys, const QColor &colour)
{
    if (xs.isEmpty() || ys.isEmpty())
        return;
    QImage strip(int(xs.size()), int(ys.size()), QImage::Format_ARGB32_Premultiplied);
    const double base = colour.alphaF();
    const QRgb rgb = colour.rgb() & RGB_MASK;
    for (int y = 0; y < ys.size(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(strip.scanLine(y));
        for (int x = 0; x < xs.size(); ++x) {
            const double a = std::clamp(base * xs[x] * ys[y], 0.0, 1.0);
            line[x] = qPremultiply(rgb | (QRgb(std::lround(a * 255)) << 24));
        }
    }
    painter.drawImage(QPointF(x0, y0), strip);
}

/// The coverage of [a, b] per pixel from `from` for `count` pixels, blurred by `sigma`.
QList<double> blurredBox(double from, int count, double a, double b, double sigma)
{
    // The padding lets parts of the box just outside the window bleed into it. Three sigmas match
    // the kernel's reach in blurred(), so a sigma of 5.12 pads each side by 16 pixels.
    const int pad = sigma > 0 ? int(std::ceil(3 * sigma)) : 0;
    QList<double> box(count + 2 * pad);
    for (int i = 0; i < box.size(); ++i) {
        // A pixel gets the share of its unit width that lies inside [a, b]: with a at 2.5 and b at
        // 4, pixel 2 gets 0.5, pixel 3 gets 1 and pixel 4 gets 0. The clamp turns the negative
        // overlap of distant pixels into 0.
        const double left = from - pad + i;
        box[i] = std::clamp(std::min(left + 1, b) - std::max(left, a), 0.0, 1.0);
    }
    const QList<double> soft = EnhancedPageFlipEffect::blurred(box, sigma);
    return soft.mid(pad, count);
}

/// A vertical line of `width` at `x` from `y0` to `y1`, blurred by `sigma`.
void paintSoftLine(
    QPainter &painter, QSizeF size, double x, double y0, double y1, double width, double sigma, const QColor &colour)
{
    if (colour.alphaF() <= 0)
        return;
    const int reach = int(std::ceil(3 * sigma + width));
    const int left = int(std::floor(x)) - reach;
    const int right = std::min(int(std::ceil(x)) + reach, int(std::ceil(size.width())));
    if (right <= left)
        return;
    const QList<double> xs = blurredBox(left, right - left, x - width / 2, x + width / 2, sigma);
    const int height = int(std::ceil(size.height()));
    const QList<double> ys = blurredBox(0, height, y0, y1, sigma);
    paintProfile(painter, left, 0, xs, ys, colour);
}

/// Repaints the turner's curl above its live pages.
class FlipCanvas : public QWidget {
public:
    explicit FlipCanvas(std::function<void(QPainter &)> paint, QWidget *parent)
        : QWidget(parent), m_paint(std::move(paint))
    {
        // The canvas covers the live pages, so the mouse has to pass through it, and without a
        // system background the pages stay visible where nothing is painted.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        m_paint(p);
    }

private:
    std::function<void(QPainter &)> m_paint;
};

} // namespace

QList<double> EnhancedPageFlipEffect::blurred(const QList<double> &profile, double sigma, double outside)
{
    if (!(sigma > 0) || profile.isEmpty())
        return profile;
    const int radius = int(std::ceil(3 * sigma));
    QList<double> kernel(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[i + radius] = std::exp(-(i * i) / (2 * sigma * sigma));
        sum += kernel[i + radius];
    }
    // Dividing by the sum makes the weights add up to 1, so the middle of a wide, fully covered
    // stretch stays at 1.
    for (double &k : kernel)
        k /= sum;
    QList<double> out(profile.size());
    for (int i = 0; i < profile.size(); ++i) {
        double v = 0;
        for (int j = -radius; j <= radius; ++j) {
            const int at = i + j;
            v += kernel[j + radius] * (at >= 0 && at < profile.size() ? profile[at] : outside);
        }
        out[i] = v;
    }
    return out;
}

// Puts the fold at f of the width, with m the page's shift to the left and r the share taken by
// the bend. At progress 0.5 with the default radius, m is 0.425, r 0.18 and f 0.395, so a 400 wide
// page folds at x 158. At progress 1, m and r are 0 and the fold sits on the right edge; at 0, f
// is -0.03, just beyond the left edge.
void EnhancedPageFlipEffect::paint(
    QPainter &painter, QSizeF size, double progress, const QImage &image, const QColor &paper, const Settings &settings)
{
    const double W = size.width();
    const double H = size.height();
    if (W <= 0 || H <= 0 || image.isNull())
        return;
    const double p = std::clamp(progress, 0.0, 1.0);
    const double m = 0.85 * (1 - p);
    // The bend grows from nothing while m is below 0.2, and the factor 5 makes both branches meet
    // there, so the radius never jumps.
    const double r = m < 0.2 ? settings.radius * m * 5 : settings.radius;
    const double f = 1 - r - m;
    const double iw = image.width();
    const double ih = image.height();
    const double a = ih / iw;
    const double c = (a - 1) / 2;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const double F = f * W;
    if (F > 0)
        painter.fillRect(QRectF(0, 0, F, H), paper);
    if (p != 0) {
        // The outer shadow: only what falls beyond the page's right edge is on the canvas.
        const double b = 8 + 32 * (1 - f);
        const double sigma = sigmaOf(b);
        const int reach = int(std::ceil(3 * sigma));
        const int from = std::max(0, int(std::floor(F)));
        const int to = std::min(int(std::ceil(W)), int(std::ceil(F)) + reach);
        if (to > from) {
            // The box starts far to the left so that its only edge near the canvas is the fold.
            // The pixel the fold cuts through lies partly on the page and gets no shadow.
            QList<double> xs = blurredBox(from, to - from, -1e9, F, sigma);
            for (int i = 0; i < xs.size(); ++i)
                if (from + i < F)
                    xs[i] = 0;
            const QList<double> ys = blurredBox(0, int(std::ceil(H)), 0, H, sigma);
            paintProfile(painter, from, 0, xs, ys, EpubReaderStyle::rgba(EpubReaderStyle::black, 0x8A / 255.0));
        }
    }
    const double twoPi = 2 * std::numbers::pi;
    for (int x = 0; x < W; ++x) {
        const double u = x / W;
        // Adding 1.1 to the sine keeps v positive for a positive r, and the phase follows the
        // progress, so the wave travels across the page. With r at 0 the stretch s is 0 too and
        // the columns keep the page's height.
        const double v = r * (std::sin(twoPi * (u - (1 - p))) + 1.1);
        // Squeezes the page by 1 - r and shifts it left by m, so that its right edge, u at 1,
        // lands on the fold. Columns are drawn 1.1 wide to overlap their neighbours and leave no
        // gaps.
        const double X = (u * (1 - r) - m) * W;
        if (X + 1.1 < 0 || X > W)
            continue;
        const double s = (H * r * m * a - c) * v;
        painter.drawImage(QRectF(X, -s, 1.1, H + 2 * s), image, QRectF(u * iw, 0, 1, ih));
    }
    _paintCurlEdge(painter, size, r, p, f, settings);
    painter.restore();
}

void EnhancedPageFlipEffect::_paintCurlEdge(
    QPainter &painter, QSizeF size, double r, double p, double f, const Settings &settings)
{
    const double W = size.width();
    const double H = size.height();
    if (W <= 0 || H <= 0)
        return;
    // k is the strength of the shading: 0 for a flat page and 0.675 at progress 0.5 with r at
    // 0.18. The band B widens with it, so a width of 400 then gives 26 × 1.2575, about 32.7.
    const double k = std::clamp(r / 0.18, 0.0, 1.0) * ((1 - p) * 0.65 + 0.35);
    const double F = f * W;
    const double B = std::max(0.065 * W, 14.0) * (0.9 * k + 0.65);
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    QLinearGradient shadow(QPointF(F - B, 0), QPointF(F, 0));
    shadow.setColorAt(0, EpubReaderStyle::rgba(EpubReaderStyle::black, 0));
    shadow.setColorAt(1, EpubReaderStyle::rgba(EpubReaderStyle::black, (0.35 * k + 0.1) * settings.shadow));
    painter.fillRect(QRectF(F - B, 0, B, H), shadow);
    painter.setCompositionMode(QPainter::CompositionMode_Screen);
    QLinearGradient light(QPointF(F, 0), QPointF(F + B, 0));
    light.setColorAt(0, EpubReaderStyle::rgba(EpubReaderStyle::white, 0));
    light.setColorAt(1, EpubReaderStyle::rgba(EpubReaderStyle::white, (0.3 * k + 0.08) * settings.highlight));
    painter.fillRect(QRectF(F - 0.15 * B, 0, B, H), light);
    // The two lines are plain overlays, so the normal mode has to be back before they are drawn.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const double w = std::max(1.0, 1 + 1.3 * k);
    paintSoftLine(painter, size, F, 0.03 * H, H - 0.03 * H, w, sigmaOf(4 * k + 2),
        EpubReaderStyle::rgba(EpubReaderStyle::white, (0.4 * k + 0.1) * settings.edge));
    paintSoftLine(painter, size, F - 1.2, 0.03 * H, H - 0.03 * H, w + 0.6, sigmaOf(6 * k + 3),
        EpubReaderStyle::rgba(EpubReaderStyle::black, 0.1 * k));
    painter.restore();
}

EnhancedPageFlipWidget::EnhancedPageFlipWidget(int pageCount, std::function<QWidget *(int)> buildPage, int startIndex,
    QColor paper, std::function<void(int)> onPageTurned, QWidget *parent)
    : QWidget(parent), m_count(std::max(0, pageCount)), m_build(std::move(buildPage)), m_paper(std::move(paper)),
      m_onTurned(std::move(onPageTurned)), m_progress(m_count, 1.0)
{
    setObjectName(QStringLiteral("EnhancedPageFlipWidget"));
    m_current = m_count > 0 ? std::clamp(startIndex, 0, m_count - 1) : 0;
    // The resting value is -1 from the start: the page on show stays a live view until a drag.
    enhancedFlipCurrentPageIndex.set(m_current);
    // The canvas has to exist before rebuild() and the binding's callback run, because
    // onTurningChanged() updates it.
    m_canvas = new FlipCanvas([this](QPainter &p) { paintCurl(p); }, this);
    m_animation.setEasingCurve(QEasingCurve::Linear);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (m_animatedPage >= 0)
            setProgress(m_animatedPage, value.toDouble());
    });
    fw::bindView(this, { enhancedFlipCurrentPage.notifier() }, [this] { onTurningChanged(); });
    rebuild();
}

EnhancedPageFlipWidget::~EnhancedPageFlipWidget()
{
    m_animation.stop();
}

// Paints nothing at rest, when the live views show the pages. A page without a picture is skipped,
// so its live view stays in sight until the capture arrives.
void EnhancedPageFlipWidget::paintCurl(QPainter &painter)
{
    const int turning = enhancedFlipCurrentPage();
    if (turning < 0)
        return;
    // The previous page (turned away or coming back) lies above the current one.
    for (int page : { m_current, m_current - 1 }) {
        const auto it = enhancedFlipImageData.constFind(page);
        if (page < 0 || it == enhancedFlipImageData.constEnd() || it->isNull())
            continue;
        if (page == m_current - 1 && progressOf(page) <= 0)
            continue;
        EnhancedPageFlipEffect::paint(painter, QSizeF(size()), progressOf(page), *it, m_paper);
    }
}

void EnhancedPageFlipWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_paper);
}

QWidget *EnhancedPageFlipWidget::liveView(int page) const
{
    const QPointer<QWidget> view = m_live.value(page);
    return view && view->isVisible() ? view.data() : nullptr;
}

void EnhancedPageFlipWidget::setProgress(int page, double value)
{
    if (page < 0 || page >= m_progress.size())
        return;
    m_progress[page] = std::clamp(value, 0.0, 1.0);
    m_canvas->update();
}

// Reduces the live views to the current page and the next, and builds what is missing. Going from
// page 2 to 3 keeps 3, releases 2 and builds 4; going back to 2 keeps 3, releases 4 and builds 2.
void EnhancedPageFlipWidget::rebuild()
{
    // Two pages live: the one on display above the one under it.
    QMap<int, QPointer<QWidget>> keep;
    for (auto it = m_live.begin(); it != m_live.end(); ++it) {
        if (it.key() == m_current || it.key() == m_current + 1)
            keep.insert(it.key(), it.value());
        else if (it.value())
            it.value()->deleteLater();
    }
    m_live = keep;
    for (int page : { m_current + 1, m_current }) {
        if (page < 0 || page >= m_count || m_live.value(page) || !m_build)
            continue;
        QWidget *view = m_build(page);
        if (!view)
            continue;
        view->setParent(this);
        view->setGeometry(rect());
        view->show();
        m_live.insert(page, view);
    }
    // New views land on top of their siblings, so the stacking is set again each time: next page
    // lowest, current page above it, canvas over both.
    if (QWidget *under = m_live.value(m_current + 1))
        under->lower();
    if (QWidget *current = m_live.value(m_current))
        current->raise();
    m_canvas->setGeometry(rect());
    m_canvas->raise();
    onTurningChanged();
}

void EnhancedPageFlipWidget::onTurningChanged()
{
    const int turning = enhancedFlipCurrentPage();
    // The page being turned is drawn from its picture once it has one.
    if (QWidget *current = m_live.value(m_current)) {
        const bool curled = turning == m_current && !enhancedFlipImageData.value(m_current).isNull();
        current->setVisible(!curled);
    }
    // A drag to the right brings back the previous page, so the current one needs no picture then.
    if (turning >= 0 && turning == m_current && m_direction != Direction::backward
        && enhancedFlipImageData.value(turning).isNull())
        scheduleCapture(turning);
    m_canvas->update();
}

void EnhancedPageFlipWidget::scheduleCapture(int page)
{
    QPointer<QWidget> view = m_live.value(page);
    if (!view || !view->isVisible())
        return;
    // After the page has finished painting.
    fw::Clock::instance().singleShot(captureDelayMs, this, [this, page, view] {
        // During the delay the view may have been deleted or hidden, or an earlier request may
        // have stored the picture already.
        if (!view || !view->isVisible() || !enhancedFlipImageData.value(page).isNull())
            return;
        QImage image = fw::grabPicture(view).toImage();
        // At a ratio of 1, one unit of the picture is one pixel, in line with the width() and
        // height() from which the effect takes its source columns.
        image.setDevicePixelRatio(1);
        enhancedFlipImageData.insert(page, image);
        onTurningChanged();
    });
}

void EnhancedPageFlipWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (const QPointer<QWidget> &view : std::as_const(m_live))
        if (view)
            view->setGeometry(rect());
    m_canvas->setGeometry(rect());
}

// Takes one step of a drag. dx is the movement since the previous step, because it is added to the
// progress: -20 on a 400 wide page lowers it by 0.05.
void EnhancedPageFlipWidget::_turnPage(double dx)
{
    // A drag during a turn's animation would fight it for the progress.
    if (m_count == 0 || m_turning)
        return;
    enhancedFlipCurrentPage.set(m_current);
    // The first clear movement fixes the direction until the release; a leftward step of 0.2 or
    // less leaves it open.
    if (m_direction == Direction::none) {
        if (dx > 0)
            m_direction = Direction::backward;
        else if (dx < -0.2)
            m_direction = Direction::forward;
    }
    // Past the first page a drag to the right moves no progress, and the turn back runs at the
    // release. On the first page the progress follows the drag and the release brings it back to
    // 1.
    if (m_direction != Direction::forward && m_current != 0)
        return;
    if (_isLastPage())
        return;
    const double W = width();
    if (W > 0)
        setProgress(m_current, progressOf(m_current) + dx / W);
}

QCoro::Task<> EnhancedPageFlipWidget::_onDragFinish()
{
    // The turner may be destroyed while a turn is awaited, so self is tested after the waits
    // before a member is touched.
    QPointer<EnhancedPageFlipWidget> self = this;
    if (m_turning)
        co_return;
    m_turning = true;
    if (m_direction == Direction::forward) {
        if (!_isLastPage()) {
            if (progressOf(m_current) <= forwardCutOff + 0.15)
                co_await _turnForward();
            else
                co_await animateTo(m_current, 1);
        }
    } else if (m_direction == Direction::backward) {
        if (m_current == 0) {
            co_await animateTo(0, 1);
        } else if (progressOf(m_current - 1) >= backwardCutOff) {
            co_await _turnBackward();
        } else {
            // This branch also ends in a turn back; it first brings a barely shown previous page
            // to 0, so that the turn starts from fully turned away.
            co_await animateTo(m_current - 1, 0);
            if (self && m_current != 0)
                co_await _turnBackward();
        }
    }
    if (!self)
        co_return;
    // The state is cleared before turnFinished() goes out, so a listener can start the next turn
    // at once.
    m_turning = false;
    m_direction = Direction::none;
    enhancedFlipCurrentPage.set(-1);
    Q_EMIT turnFinished();
}

QCoro::Task<> EnhancedPageFlipWidget::animateTo(int page, double target)
{
    QPointer<EnhancedPageFlipWidget> self = this;
    const double from = progressOf(page);
    // The time shrinks with the distance: from 0.8 to 0 takes 360 ms. A distance that rounds to 0
    // ms is set directly, with no animation to wait for.
    const int duration = int(std::lround(turnMs * std::abs(target - from)));
    if (duration <= 0) {
        setProgress(page, target);
        co_return;
    }
    m_animation.stop();
    // Set before start(), because the valueChanged handler reads it to know whose progress to
    // move.
    m_animatedPage = page;
    m_animation.setStartValue(from);
    m_animation.setEndValue(target);
    m_animation.setDuration(duration);
    m_animation.start();
    co_await qCoro(&m_animation, &QAbstractAnimation::finished);
    if (self)
        setProgress(page, target);
}

QCoro::Task<> EnhancedPageFlipWidget::nextPage()
{
    // One turn at a time: a second one would stop the first's animation and both would move on.
    if (m_turning)
        co_return;
    QPointer<EnhancedPageFlipWidget> self = this;
    m_turning = true;
    co_await _turnForward();
    if (!self)
        co_return;
    m_turning = false;
    Q_EMIT turnFinished();
}

QCoro::Task<> EnhancedPageFlipWidget::previousPage()
{
    if (m_turning)
        co_return;
    QPointer<EnhancedPageFlipWidget> self = this;
    m_turning = true;
    co_await _turnBackward();
    if (!self)
        co_return;
    m_turning = false;
    Q_EMIT turnFinished();
}

QCoro::Task<> EnhancedPageFlipWidget::_turnForward()
{
    QPointer<EnhancedPageFlipWidget> self = this;
    if (m_count == 0 || _isLastPage())
        co_return;
    enhancedFlipCurrentPage.set(m_current);
    co_await animateTo(m_current, 0);
    if (!self || !isVisible() || _isLastPage())
        co_return;
    // The index moves before rebuild(), which picks the live pages by it. enhancedFlipCurrentPage
    // still names the old page, now the previous one with progress 0, so paintCurl() leaves it out
    // and the new page shows live.
    ++m_current;
    rebuild();
    enhancedFlipCurrentPageIndex.set(m_current);
    if (m_onTurned)
        m_onTurned(m_current);
    // The callback may have destroyed the turner, hence the new test.
    if (self)
        enhancedFlipCurrentPage.set(-1);
}

// Lays the previous page back over the current one, using the picture kept from its forward turn.
// Without a picture nothing curls, and the page changes when rebuild() runs.
QCoro::Task<> EnhancedPageFlipWidget::_turnBackward()
{
    QPointer<EnhancedPageFlipWidget> self = this;
    if (m_count == 0 || m_current == 0)
        co_return;
    enhancedFlipCurrentPage.set(m_current - 1);
    co_await animateTo(m_current - 1, 1);
    if (!self || !isVisible() || m_current == 0)
        co_return;
    --m_current;
    // Captured afresh before its next turn.
    enhancedFlipImageData.remove(m_current);
    // The picture has to be gone by now: rebuild() ends in onTurningChanged(), where the turning
    // page equals m_current again, and a leftover picture would hide the new live view.
    rebuild();
    enhancedFlipCurrentPageIndex.set(m_current);
    if (m_onTurned)
        m_onTurned(m_current);
    if (self)
        enhancedFlipCurrentPage.set(-1);
}
