#pragma once

#include "framework/toast_layer.h"

#include <QColor>
#include <QString>
#include <QWidget>

/// What one snackbar shows and where.
struct SnackbarOptions {
    QString title;
    QString message;
    QColor colour;
    fw::SnackbarEdge edge = fw::SnackbarEdge::Bottom;
    int margin = 16;
    int durationMs = 3000;
};

/// A bar across the window at its top or bottom edge: a bold title over a wrapped message, in
/// white on the caller's colour. It leaves after its duration, or at once when clicked.
class AppSnackbar : public QWidget {
    Q_OBJECT
public:
    explicit AppSnackbar(SnackbarOptions options, QWidget *parent = nullptr);

    /// Shows a snackbar on the main window's toast layer; null without a main window.
    static AppSnackbar *show(const SnackbarOptions &options);
    using QWidget::show;

    const SnackbarOptions &options() const { return m_options; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    SnackbarOptions m_options;
};
