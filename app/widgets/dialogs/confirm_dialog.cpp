#include "widgets/dialogs/confirm_dialog.h"

#include "design/app_font.h"
#include "widgets/dialogs/dialog_button.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kTitleGap = 12;
constexpr int kButtonsGap = 24;

QLabel *confirmDialogTextLabel(
    const QString &text, const QString &name, int pixelSize, int weight, const QColor &colour)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setWeight(QFont::Weight(weight));
    AppFont::setScaledFont(label, f, pixelSize);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}
} // namespace

ConfirmDialog::ConfirmDialog(const Options &options, QWidget *parent)
    : DialogCard(DialogPalette::forMode(options.isDark), 0, parent)
{
    setObjectName(QStringLiteral("ConfirmDialog"));
    const DialogPalette &p = dialogPalette();
    m_title = confirmDialogTextLabel(options.title, QStringLiteral("title"), titlePx, QFont::Bold, p.title);
    m_message = confirmDialogTextLabel(options.message, QStringLiteral("message"), messagePx, QFont::Normal, p.body);
    column()->addWidget(m_title);
    column()->addSpacing(kTitleGap);
    column()->addWidget(m_message);
    column()->addSpacing(kButtonsGap);
    const auto confirmKind = options.isDanger ? DialogButton::Kind::danger : DialogButton::Kind::primary;
    addButtons(new DialogButton(options.cancelText, DialogButton::Kind::secondary, p),
               new DialogButton(options.confirmText, confirmKind, p));
}
