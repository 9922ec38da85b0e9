#include "framework/modal_layer.h"

#include "framework/log_sink.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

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

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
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

ModalLayer::ModalLayer(QWidget *parent) : QWidget(parent)
{
    hide();
}

ModalLayer::~ModalLayer()
{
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
    placeContent(overlay);
    content->show();
    overlay.scrim->show();
    overlay.scrim->raise();
    auto result = overlay.result;
    m_overlays.push_back(std::move(overlay));
    show();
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
    while (dismissTop()) {
    }
}

void ModalLayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (const Overlay &overlay : m_overlays) {
        overlay.scrim->setGeometry(rect());
        placeContent(overlay);
    }
}

void ModalLayer::finish(std::size_t index, std::optional<QVariant> value)
{
    Overlay overlay = std::move(m_overlays[index]);
    m_overlays.erase(m_overlays.begin() + std::ptrdiff_t(index));
    overlay.scrim->hide();
    // Later, not now: the close may come from a button inside the content.
    overlay.scrim->deleteLater();
    if (m_overlays.empty())
        hide();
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
    const QSize area = size();
    const QSize hint = content->sizeHint()
                           .expandedTo(content->minimumSizeHint())
                           .expandedTo(content->minimumSize())
                           .boundedTo(content->maximumSize());
    if (overlay.options.style == ModalOptions::Style::BottomSheet) {
        const int maxHeight = int(area.height() * std::clamp(overlay.options.maxHeightRatio, 0.0, 1.0));
        const int height = std::min(hint.height(), maxHeight);
        content->setGeometry(0, area.height() - height, area.width(), height);
        return;
    }
    const int width = std::min(hint.width(), std::max(0, area.width() - 2 * kDialogMargin));
    const int height = std::min(hint.height(), std::max(0, area.height() - 2 * kDialogMargin));
    content->setGeometry((area.width() - width) / 2, (area.height() - height) / 2, width, height);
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
