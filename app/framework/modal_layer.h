#pragma once

#include "framework/completion.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace fw {

struct ModalOptions {
    enum class Style {
        Dialog,      ///< centred at its size hint
        BottomSheet, ///< full width, docked at the bottom
    };
    Style style = Style::Dialog;
    QColor barrierColor = [] {
        QColor c(Qt::black);
        c.setAlpha(138);
        return c;
    }();
    /// A click on the scrim dismisses the overlay.
    bool barrierDismissible = true;
    /// Esc, Alt+Left and the mouse back button dismiss the overlay.
    bool backDismissible = true;
    /// Bottom sheets: the largest share of the window height they may take.
    qreal maxHeightRatio = 9.0 / 16.0;
    /// How long the overlay takes to come in and to go (a sheet slides up and down, the scrim
    /// fades); 0 shows and removes it at once. The result is given at the start of the going,
    /// and a picture of the content, not the content itself, goes out: the content is deleted as
    /// without animation.
    int openDurationMs = 0;
    int closeDurationMs = 0;
    /// Turns a picture of what lies under the layer into the backdrop drawn under the barrier
    /// colour (a blur), made once when the overlay opens; without it the page shows through.
    std::function<QImage(const QImage &)> backdrop;
};

/// The window layer for dialogs and bottom sheets: in-window overlays over a dimming scrim,
/// stacked in the order they were presented. Hidden, and so transparent to input, while empty.
class ModalLayer : public QWidget {
    Q_OBJECT
public:
    explicit ModalLayer(QWidget *parent = nullptr);
    ~ModalLayer() override;

    /// Shows `content` (owned from here on, deleted when its overlay closes). Completes with the
    /// value given to `close`, or nothing when the overlay is dismissed.
    QCoro::Task<std::optional<QVariant>> present(QWidget *content, ModalOptions options = {});
    /// Closes the overlay showing `content` with `value`; false when it is not open.
    bool close(QWidget *content, QVariant value = {});
    using QWidget::close;

    bool hasOpen() const { return !m_overlays.empty(); }
    int openCount() const { return int(m_overlays.size()); }
    QWidget *topContent() const;
    /// Dismisses the top overlay; false when none is open.
    bool dismissTop();
    /// What back input does: dismisses the top overlay when its options allow. True when an
    /// overlay is open (back input is then used up, dismissed or not).
    bool handleBack();
    void dismissAll();
    /// True while an overlay is coming in or going out.
    bool isAnimating() const;

Q_SIGNALS:
    void openCountChanged(int count);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Scrim;
    class Departure;
    struct Overlay {
        Scrim *scrim = nullptr;
        QPointer<QWidget> content;
        ModalOptions options;
        Completion<std::optional<QVariant>> result;
        QPointer<QWidget> focusBefore;
    };

    void finish(std::size_t index, std::optional<QVariant> value);
    void placeContent(const Overlay &overlay) const;
    QRect restingRect(QWidget *content, const ModalOptions &options) const;
    void scrimClicked(Scrim *scrim);
    void scrimGone(Scrim *scrim);
    /// What the window shows under the layer: the siblings below it and the overlays open now.
    QImage pictureUnder() const;
    void animateIn(Overlay &overlay);
    void animateOut(const Overlay &overlay);
    void departureDone(Departure *departure);
    void updateVisibility();

    std::vector<Overlay> m_overlays;
    std::vector<Departure *> m_departures;
};

} // namespace fw
