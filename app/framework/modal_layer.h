#pragma once

#include "framework/completion.h"

#include <QColor>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoroTask>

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

Q_SIGNALS:
    void openCountChanged(int count);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Scrim;
    struct Overlay {
        Scrim *scrim = nullptr;
        QPointer<QWidget> content;
        ModalOptions options;
        Completion<std::optional<QVariant>> result;
        QPointer<QWidget> focusBefore;
    };

    void finish(std::size_t index, std::optional<QVariant> value);
    void placeContent(const Overlay &overlay) const;
    void scrimClicked(Scrim *scrim);
    void scrimGone(Scrim *scrim);

    std::vector<Overlay> m_overlays;
};

} // namespace fw
