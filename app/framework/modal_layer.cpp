#include "framework/modal_layer.h"

#include "framework/log_sink.h"
#include "framework/picture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <functional>

namespace fw {

namespace {
constexpr int kDialogMargin = 24;
}

// Fills the layer, paints the barrier colour and carries the overlay's content as its child.
class ModalLayer::Scrim : public QWidget {
public:
    Scrim(QWidget *parent, QColor color, std::function<void(Scrim *)> onClick)
        : QWidget(parent), m_color(color), m_onClick(std::move(onClick))
    {
        setFocusPolicy(Qt::StrongFocus);
    }

    QPointer<QWidget> content;
    /// How far the overlay has come in, 0 to 1.
    qreal shown = 1;
    QImage backdrop;
    QPointer<QVariantAnimation> coming;

    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(shown);
        if (!backdrop.isNull())
            painter.drawImage(rect(), backdrop);
        painter.fillRect(rect(), m_color);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // Other buttons (mouse back) go on to the window.
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        // Presses inside the content that no child took bubble up here: they are not scrim clicks.
        event->accept();
        if (content && content->geometry().contains(event->position().toPoint()))
            return;
        m_onClick(this);
    }

private:
    QColor m_color;
    std::function<void(Scrim *)> m_onClick;
};

// What is left on screen of an overlay on its way out: a picture of its content moving off and
// its scrim fading. Takes no input; the overlay itself is already gone.
class ModalLayer::Departure : public QWidget {
public:
    Departure(QWidget *parent, QPixmap picture, QRect from, bool slides, QColor color, QImage backdrop)
        : QWidget(parent), m_picture(std::move(picture)), m_from(from), m_slides(slides), m_color(color),
          m_backdrop(std::move(backdrop))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    qreal shown = 1;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(shown);
        if (!m_backdrop.isNull())
            painter.drawImage(rect(), m_backdrop);
        painter.fillRect(rect(), m_color);
        // A sheet slides down whole; a dialog fades with its scrim.
        QRect at = m_from;
        if (m_slides) {
            at.translate(0, int((1 - shown) * m_from.height()));
            painter.setOpacity(1);
        }
        painter.drawPixmap(at, m_picture);
    }

private:
    QPixmap m_picture;
    QRect m_from;
    bool m_slides;
    QColor m_color;
    QImage m_backdrop;
};

ModalLayer::ModalLayer(QWidget *parent) : QWidget(parent)
{
    hide();
}

ModalLayer::~ModalLayer()
{
    // Animations stopped here, before the base class deletes the children, call nothing back.
    for (Departure *departure : m_departures)
        delete departure;
    m_departures.clear();
    for (Overlay &overlay : m_overlays)
        delete overlay.scrim->coming.data();
    // The contents die with the base class, after this part is gone: they must not call back.
    // Whoever awaits an overlay still open gets "dismissed" instead of waiting for ever.
    for (Overlay &overlay : m_overlays) {
        if (overlay.content)
            disconnect(overlay.content, nullptr, this, nullptr);
        overlay.result.complete(std::nullopt);
    }
}

QCoro::Task<std::optional<QVariant>> ModalLayer::present(QWidget *content, ModalOptions options)
{
    Overlay overlay;
    overlay.options = options;
    if (!content) {
        toolkitLog(QStringLiteral("MODAL WITHOUT CONTENT IGNORED"), true);
        overlay.result.complete(std::nullopt);
        return Completion<std::optional<QVariant>>::wait(overlay.result);
    }
    overlay.scrim = new Scrim(this, options.barrierColor, [this](Scrim *scrim) { scrimClicked(scrim); });
    overlay.scrim->content = content;
    overlay.content = content;
    overlay.focusBefore = QApplication::focusWidget();
    content->setParent(overlay.scrim);
    Scrim *scrim = overlay.scrim;
    connect(content, &QObject::destroyed, this, [this, scrim] { scrimGone(scrim); });
    overlay.scrim->setGeometry(rect());
    // Taken before this overlay is on show: it blurs what lies under it, not itself.
    if (options.backdrop) {
        const QImage under = pictureUnder();
        if (!under.isNull())
            overlay.scrim->backdrop = options.backdrop(under);
    }
    placeContent(overlay);
    content->show();
    overlay.scrim->show();
    overlay.scrim->raise();
    auto result = overlay.result;
    m_overlays.push_back(std::move(overlay));
    animateIn(m_overlays.back());
    updateVisibility();
    // Keys typed now belong to the overlay, not to the page under it.
    if (content->focusPolicy() != Qt::NoFocus)
        content->setFocus();
    else
        m_overlays.back().scrim->setFocus();
    Q_EMIT openCountChanged(openCount());
    return Completion<std::optional<QVariant>>::wait(result);
}

bool ModalLayer::close(QWidget *content, QVariant value)
{
    for (std::size_t i = 0; i < m_overlays.size(); ++i) {
        if (content && m_overlays[i].content == content) {
            finish(i, std::move(value));
            return true;
        }
    }
    return false;
}

QWidget *ModalLayer::topContent() const
{
    return m_overlays.empty() ? nullptr : m_overlays.back().content.data();
}

bool ModalLayer::dismissTop()
{
    if (m_overlays.empty())
        return false;
    finish(m_overlays.size() - 1, std::nullopt);
    return true;
}

bool ModalLayer::handleBack()
{
    if (m_overlays.empty())
        return false;
    if (m_overlays.back().options.backDismissible)
        dismissTop();
    return true;
}

void ModalLayer::dismissAll()
{
    while (dismissTop()) { }
}

bool ModalLayer::isAnimating() const
{
    if (!m_departures.empty())
        return true;
    return std::any_of(m_overlays.begin(), m_overlays.end(), [](const Overlay &overlay) {
        return overlay.scrim->coming && overlay.scrim->coming->state() == QAbstractAnimation::Running;
    });
}

void ModalLayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (const Overlay &overlay : m_overlays) {
        overlay.scrim->setGeometry(rect());
        placeContent(overlay);
    }
    for (Departure *departure : m_departures)
        departure->setGeometry(rect());
}

void ModalLayer::finish(std::size_t index, std::optional<QVariant> value)
{
    Overlay overlay = std::move(m_overlays[index]);
    m_overlays.erase(m_overlays.begin() + std::ptrdiff_t(index));
    if (overlay.scrim->coming)
        overlay.scrim->coming->stop();
    animateOut(overlay);
    overlay.scrim->hide();
    // Later, not now: the close may come from a button inside the content.
    overlay.scrim->deleteLater();
    updateVisibility();
    if (overlay.focusBefore)
        overlay.focusBefore->setFocus();
    overlay.result.complete(std::move(value));
    Q_EMIT openCountChanged(openCount());
}

void ModalLayer::placeContent(const Overlay &overlay) const
{
    QWidget *content = overlay.content;
    if (!content)
        return;
    QRect at = restingRect(content, overlay.options);
    // A dialog built to a fixed width wider than the window leaves it takes the room there is,
    // rather than reaching past the window's edge.
    if (content->minimumWidth() > at.width()) {
        content->setMinimumWidth(at.width());
        // Its height is the one for the width it takes.
        content->resize(at.width(), content->height());
        at = restingRect(content, overlay.options);
    }
    // A sheet coming in rises from the bottom edge.
    if (overlay.options.style == ModalOptions::Style::BottomSheet)
        at.translate(0, int((1 - overlay.scrim->shown) * at.height()));
    content->setGeometry(at);
}

QRect ModalLayer::restingRect(QWidget *content, const ModalOptions &options) const
{
    const QSize area = size();
    const QSize hint = content->sizeHint()
                           .expandedTo(content->minimumSizeHint())
                           .expandedTo(content->minimumSize())
                           .boundedTo(content->maximumSize());
    if (options.style == ModalOptions::Style::BottomSheet) {
        const int maxHeight = int(area.height() * std::clamp(options.maxHeightRatio, 0.0, 1.0));
        const int height = std::min(hint.height(), maxHeight);
        return QRect(0, area.height() - height, area.width(), height);
    }
    const int width = std::min(hint.width(), std::max(0, area.width() - 2 * kDialogMargin));
    const int height = std::min(hint.height(), std::max(0, area.height() - 2 * kDialogMargin));
    return QRect((area.width() - width) / 2, (area.height() - height) / 2, width, height);
}

QImage ModalLayer::pictureUnder() const
{
    QWidget *host = parentWidget();
    if (!host || size().isEmpty())
        return {};
    const qreal ratio = devicePixelRatioF();
    QImage picture(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(host->palette().color(QPalette::Window));
    QPainter painter(&picture);
    // The host's children are in stacking order: those before this layer lie under it.
    for (QObject *child : host->children()) {
        if (child == this)
            break;
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || widget->isWindow() || !widget->isVisible())
            continue;
        // A layer that paints no background of its own (the effects layer) must not cover the rest.
        const QWidget::RenderFlags flags = widget->autoFillBackground()
            ? QWidget::DrawWindowBackground | QWidget::DrawChildren
            : QWidget::RenderFlags(QWidget::DrawChildren);
        widget->render(&painter, widget->pos() - pos(), QRegion(), flags);
    }
    for (const Overlay &overlay : m_overlays)
        if (overlay.scrim->isVisible())
            overlay.scrim->render(&painter, overlay.scrim->pos(), QRegion(), QWidget::DrawChildren);
    return picture;
}

void ModalLayer::animateIn(Overlay &overlay)
{
    if (overlay.options.openDurationMs <= 0)
        return;
    Scrim *scrim = overlay.scrim;
    scrim->shown = 0;
    placeContent(overlay);
    auto *animation = new QVariantAnimation(scrim);
    animation->setDuration(overlay.options.openDurationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    connect(animation, &QVariantAnimation::valueChanged, scrim, [this, scrim](const QVariant &value) {
        scrim->shown = value.toReal();
        for (const Overlay &open : m_overlays)
            if (open.scrim == scrim)
                placeContent(open);
        scrim->update();
    });
    scrim->coming = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ModalLayer::animateOut(const Overlay &overlay)
{
    QWidget *content = overlay.content;
    if (overlay.options.closeDurationMs <= 0 || overlay.scrim->shown <= 0 || !isVisible() || !content
        || !content->isVisible())
        return;
    const bool slides = overlay.options.style == ModalOptions::Style::BottomSheet;
    // Its resting place: an overlay closed while coming in goes out from part way, as `shown` says.
    const QRect from = restingRect(content, overlay.options);
    auto *departure
        = new Departure(this, fw::grabPicture(content), from, slides, overlay.scrim->color(), overlay.scrim->backdrop);
    departure->setGeometry(rect());
    departure->shown = overlay.scrim->shown;
    departure->show();
    departure->raise();
    m_departures.push_back(departure);
    auto *animation = new QVariantAnimation(departure);
    animation->setDuration(int(overlay.options.closeDurationMs * departure->shown));
    animation->setEasingCurve(QEasingCurve::InCubic);
    animation->setStartValue(departure->shown);
    animation->setEndValue(0.0);
    connect(animation, &QVariantAnimation::valueChanged, departure, [departure](const QVariant &value) {
        departure->shown = value.toReal();
        departure->update();
    });
    connect(animation, &QVariantAnimation::finished, this, [this, departure] { departureDone(departure); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ModalLayer::departureDone(Departure *departure)
{
    const auto it = std::find(m_departures.begin(), m_departures.end(), departure);
    if (it == m_departures.end())
        return;
    m_departures.erase(it);
    departure->hide();
    departure->deleteLater();
    updateVisibility();
}

void ModalLayer::updateVisibility()
{
    // While only departures are on show the layer stays visible but lets input through.
    setAttribute(Qt::WA_TransparentForMouseEvents, m_overlays.empty());
    if (m_overlays.empty() && m_departures.empty())
        hide();
    else
        show();
}

void ModalLayer::scrimGone(Scrim *scrim)
{
    for (std::size_t i = 0; i < m_overlays.size(); ++i) {
        if (m_overlays[i].scrim == scrim) {
            finish(i, std::nullopt);
            return;
        }
    }
}

void ModalLayer::scrimClicked(Scrim *scrim)
{
    for (std::size_t i = 0; i < m_overlays.size(); ++i) {
        if (m_overlays[i].scrim == scrim) {
            if (m_overlays[i].options.barrierDismissible)
                finish(i, std::nullopt);
            return;
        }
    }
}

} // namespace fw
