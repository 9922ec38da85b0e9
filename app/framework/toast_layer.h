#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace fw {

/// The edge a snackbar docks to.
enum class SnackbarEdge { Bottom, Top };

/// Marks `bar` as the bar along the top of its page: snackbars docked at the top sit below it
/// while it shows, so they never cover its back control.
void markTopBar(QWidget *bar);

/// The top window layer: short-lived toasts and snackbars. Toasts sharing a position stack
/// without overlapping; the layer takes mouse input only on the toasts themselves.
class ToastLayer : public QWidget {
    Q_OBJECT
public:
    explicit ToastLayer(QWidget *parent = nullptr);
    ~ToastLayer() override;

    /// Shows `toast` (owned from here on) at `position` for `durationMs`, then deletes it.
    void show(QWidget *toast, Qt::Alignment position = Qt::AlignTop | Qt::AlignHCenter, int durationMs = 2000);
    static constexpr int defaultMargin = 24;

    /// A snackbar: docked at `edge`, `margin` away from it and from the sides, as wide as that
    /// leaves. Snackbars keep their edge; toasts of the same edge stack inside them.
    void showSnackbar(
        QWidget *bar, int durationMs = 3000, SnackbarEdge edge = SnackbarEdge::Bottom, int margin = defaultMargin);
    using QWidget::show;

    /// Removes `toast` before its time; false when it is not shown.
    bool dismiss(QWidget *toast);
    int count() const { return int(m_toasts.size()); }
    QList<QWidget *> toasts() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Toast {
        QPointer<QWidget> widget;
        Qt::Alignment position;
        bool snackbar = false;
        int margin = defaultMargin;
    };

    void add(QWidget *toast, Qt::Alignment position, bool snackbar, int durationMs, int margin = defaultMargin);
    void relayout();
    /// The lowest bottom edge of a shown top bar of the window, in this layer; 0 without one.
    int topBarBottom() const;

    QList<Toast> m_toasts;
};

} // namespace fw
