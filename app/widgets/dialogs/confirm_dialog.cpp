#include "widgets/dialogs/confirm_dialog.h"

#include "widgets/dialogs/dialog_button.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kTitleGap = 12;
constexpr int kButtonsGap = 24;
} // namespace

ConfirmDialog::ConfirmDialog(const Options &options, QWidget *parent)
    : DialogCard(DialogPalette::forMode(options.isDark), 0, parent)
{
    setObjectName(QStringLiteral("ConfirmDialog"));
    const DialogPalette &p = dialogPalette();
    m_title = textLabel(options.title, QStringLiteral("title"), titlePx, QFont::Bold, p.title);
    m_message = textLabel(options.message, QStringLiteral("message"), messagePx, QFont::Normal, p.body);
    column()->addWidget(m_title);
    column()->addSpacing(kTitleGap);
    column()->addWidget(m_message);
    column()->addSpacing(kButtonsGap);
    const auto confirmKind = options.isDanger ? DialogButton::Kind::danger : DialogButton::Kind::primary;
    addButtons(new DialogButton(options.cancelText, DialogButton::Kind::secondary, p),
               new DialogButton(options.confirmText, confirmKind, p));
}
