/*
 * Asks whether to leave intensive listening and turns the answer into an awaitable result. The
 * constructor builds the card; ask() puts it on a modal layer, and the card's confirmed and
 * cancelled signals close it there with true or false, which is the value the waiting coroutine
 * gets back. IntensiveListeningPlayer uses it before closing its sheet.
 */
#include "modules/reading/detail/widgets/intensive_exit_dialog.h"

#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/modal_layer.h"
#include "widgets/dialogs/dialog_button.h"
#include "widgets/tinted_glyph_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

IntensiveExitDialog::IntensiveExitDialog(bool isDark, QWidget *parent)
    : DialogCard(DialogPalette::forMode(isDark), 0, parent)
{
    setObjectName(QStringLiteral("IntensiveExitDialog"));
    const DialogPalette &p = dialogPalette();

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(12);
    m_icon = new TintedGlyphBox(Icons::exit_to_app, p.warning, iconBox, 10, 20);
    titleRow->addWidget(m_icon);
    m_title = textLabel(QStringLiteral("退出精听"), QStringLiteral("title"), titlePx, QFont::Bold, p.title,
        Qt::AlignLeft | Qt::AlignVCenter);
    titleRow->addWidget(m_title, 1);
    column()->addLayout(titleRow);
    column()->addSpacing(16);

    m_message = textLabel(QStringLiteral("确定要退出精听模式吗？"), QStringLiteral("message"), messagePx, QFont::Normal,
        p.body, Qt::AlignLeft | Qt::AlignVCenter);
    column()->addWidget(m_message);
    column()->addSpacing(24);
    addButtons(new DialogButton(QStringLiteral("取消"), DialogButton::Kind::secondary, p),
        new DialogButton(QStringLiteral("确认退出"), DialogButton::Kind::warning, p));
}

QCoro::Task<std::optional<bool>> IntensiveExitDialog::ask(QPointer<fw::ModalLayer> layer)
{
    if (!layer)
        co_return std::nullopt;
    auto *dialog = new IntensiveExitDialog(DesignTokens::isDark());
    // The handlers hold guarded pointers because layer and card live apart from the coroutine; a
    // layer that is gone by the time of the tap is skipped.
    QPointer<IntensiveExitDialog> card(dialog);
    connect(dialog, &DialogCard::confirmed, dialog, [layer, card] {
        if (layer)
            layer->close(card, true);
    });
    connect(dialog, &DialogCard::cancelled, dialog, [layer, card] {
        if (layer)
            layer->close(card, false);
    });
    fw::ModalOptions options;
    options.style = fw::ModalOptions::Style::Dialog;
    auto presenting = layer->present(dialog, options);
    const std::optional<QVariant> result = co_await std::move(presenting);
    // No value means that the question went away without a button, which callers can tell apart
    // from the false of a cancel.
    if (!result)
        co_return std::nullopt;
    co_return result->toBool();
}
