/*
 * Builds a modal card from the caller's lines, presents it on the current window and turns the
 * button pressed into a string for the awaiting caller. Each button closes the layer with its own
 * value, which comes back through the awaited task as a QVariant. With no current window nothing
 * is built and the caller gets an empty optional.
 */
#include "modules/listening_training/views/listening_summary_dialog.h"

#include "design/design_tokens.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "widgets/learning/favorites_ui.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

QCoro::Task<std::optional<QString>> ListeningSummaryDialog::show(QStringList lines)
{
    fw::AppWindow *window = fw::AppWindow::current();
    if (!window)
        co_return std::nullopt;
    const bool dark = DesignTokens::isDark();
    QWidget *body = FavoritesUi::panel(20, DesignTokens::cardColor(dark), DesignTokens::cardBorder(dark));
    body->setProperty("role", QStringLiteral("listeningSummary"));
    body->setMinimumWidth(300);
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(24, 20, 24, 16);
    col->setSpacing(8);
    col->addWidget(FavoritesUi::label(QStringLiteral("训练完成"), 18, QFont::DemiBold, DesignTokens::mainText(dark)));
    for (const QString &line : lines) {
        QLabel *l = FavoritesUi::label(line, 14, QFont::Normal, DesignTokens::mainText(dark));
        l->setObjectName(QStringLiteral("summaryLine"));
        col->addWidget(l);
    }
    // The button callbacks hold weak pointers to the card and the layer, so a click handled after
    // either has been destroyed does nothing.
    QPointer<QWidget> self(body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    fw::ModalLayer *layer = window->modalLayer();
    QPointer<fw::ModalLayer> guard(layer);
    buttons->addWidget(
        FavoritesUi::button(QStringLiteral("重新开始"), FavoritesUi::ButtonKind::outlined, [guard, self] {
            if (guard && self)
                guard->close(self, restart);
        }));
    buttons->addWidget(FavoritesUi::button(QStringLiteral("完成"), FavoritesUi::ButtonKind::filled, [guard, self] {
        if (guard && self)
            guard->close(self, done);
    }));
    col->addSpacing(8);
    col->addLayout(buttons);
    QCoro::Task<std::optional<QVariant>> shown = layer->present(body, fw::ModalOptions{});
    const std::optional<QVariant> result = co_await std::move(shown);
    // An absent result and an invalid QVariant both count as no choice, so the caller gets a
    // string only when a valid value came back.
    if (!result || !result->isValid())
        co_return std::nullopt;
    co_return result->toString();
}
