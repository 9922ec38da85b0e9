/*
 * Builds a notification bar, hands it to the current window's toast layer and paints its rounded
 * background. The static show first dismisses bars that say the same at the same edge, then gives
 * the new bar to the layer with its duration, edge and margin. The labels wrap, so the height
 * depends on the width, and both size queries are passed to the layout. A press dismisses the bar
 * through its parent layer.
 */
#include "widgets/toasts/app_snackbar.h"

#include "design/app_color.h"
#include "design/app_font.h"
#include "framework/app_window.h"
#include "framework/navigator.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int kSnackbarPadding = 14;
constexpr qreal kSnackbarRadius = 10;
} // namespace

AppSnackbar::AppSnackbar(SnackbarOptions options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    setAttribute(Qt::WA_StyledBackground, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSnackbarPadding + 4, kSnackbarPadding, kSnackbarPadding + 4, kSnackbarPadding);
    layout->setSpacing(4);
    QPalette textPalette = palette();
    textPalette.setColor(QPalette::WindowText, AppColor::colors().white);
    // An empty title or message gets no label at all, so it takes up neither a line nor the
    // spacing.
    if (!m_options.title.isEmpty()) {
        auto *title = new QLabel(m_options.title, this);
        title->setObjectName(QStringLiteral("snackbarTitle"));
        title->setPalette(textPalette);
        title->setWordWrap(true);
        AppFont::setScaledFont(title, 15, QFont::Bold);
        layout->addWidget(title);
    }
    if (!m_options.message.isEmpty()) {
        auto *message = new QLabel(m_options.message, this);
        message->setObjectName(QStringLiteral("snackbarMessage"));
        message->setPalette(textPalette);
        message->setWordWrap(true);
        AppFont::setScaledFont(message, 13);
        layout->addWidget(message);
    }
}

AppSnackbar *AppSnackbar::show(const SnackbarOptions &options)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window || !window->toastLayer())
        return nullptr;
    fw::ToastLayer *layer = window->toastLayer();
    // The same words again (a second copy within the first bar's time) replace the bar shown
    // rather than stacking a twin above it; the new one runs its full time.
    for (QWidget *toast : layer->toasts()) {
        const auto *shown = qobject_cast<AppSnackbar *>(toast);
        // Colour, margin and duration are not compared: a bar that differs only in these still
        // replaces the one shown.
        if (shown && shown->options().title == options.title && shown->options().message == options.message
            && shown->options().edge == options.edge)
            layer->dismiss(toast);
    }
    auto *bar = new AppSnackbar(options);
    layer->showSnackbar(bar, options.durationMs, options.edge, options.margin);
    return bar;
}

int AppSnackbar::heightForWidth(int width) const
{
    // The total height includes the layout's margins, so it is the height of the whole bar and not
    // just of its text.
    return layout() ? layout()->totalHeightForWidth(width) : QWidget::heightForWidth(width);
}

QSize AppSnackbar::sizeHint() const
{
    return layout() ? layout()->totalSizeHint() : QWidget::sizeHint();
}

void AppSnackbar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kSnackbarRadius, kSnackbarRadius);
    // A colour left unset in the options is invalid, and the bar then falls back to the dark text
    // colour as its fill.
    painter.fillPath(path, m_options.colour.isValid() ? m_options.colour : AppColor::colors().textDark);
}

void AppSnackbar::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // This works only while the bar is a direct child of the layer. Under any other parent the
    // cast gives null and the press is just swallowed.
    if (auto *layer = qobject_cast<fw::ToastLayer *>(parentWidget()))
        layer->dismiss(this);
}
