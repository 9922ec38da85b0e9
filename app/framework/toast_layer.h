#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace fw {

/// The top window layer: short-lived toasts and snackbars. Toasts sharing a position stack
/// without overlapping; the layer takes mouse input only on the toasts themselves.
class ToastLayer : public QWidget {
    Q_OBJECT
public:
    explicit ToastLayer(QWidget *parent = nullptr);
    ~ToastLayer() override;

    /// Shows `toast` (owned from here on) at `position` for `durationMs`, then deletes it.
    void show(QWidget *toast, Qt::Alignment position = Qt::AlignTop | Qt::AlignHCenter, int durationMs = 2000);
    /// A snackbar: docked at the bottom, as wide as the window allows.
    void showSnackbar(QWidget *bar, int durationMs = 3000);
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
    };

    void add(QWidget *toast, Qt::Alignment position, bool snackbar, int durationMs);
    void relayout();

    QList<Toast> m_toasts;
};

} // namespace fw
