/*
 * Builds and paints a small card that shows one text value, and runs the exchange that puts the
 * value on the clipboard. The widget itself only emits signals from its two buttons; present()
 * connects them to the clipboard, the modal layer and the toast. A CopyDialog constructed directly
 * therefore neither copies nor closes until its owner connects both signals. The text to copy
 * comes from the stored value, not from the label that displays it.
 */
#include "modules/mine/profile/views/copy_dialog.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/dialog_palette.h"
#include "design/theme_watch.h"
#include "framework/app_window.h"
#include "framework/async.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "utils/toast_utils.h"
#include "widgets/dialogs/dialog_button.h"
#include "widgets/glyph_icon.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

CopyDialog::CopyDialog(const QString &label, const QString &value, QWidget *parent) : QWidget(parent), m_value(value)
{
    setObjectName(QStringLiteral("CopyDialog"));
    const DialogPalette palette = DialogPalette::forMode(DesignTokens::isDark());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(14);
    column->addWidget(new GlyphIcon(Icons::content_copy, 36, DesignTokens::primary()), 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("复制") + label);
    title->setObjectName(QStringLiteral("copyTitle"));
    QFont tf = title->font();
    tf.setBold(true);
    AppFont::setScaledFont(title, tf, 18);
    title->setAlignment(Qt::AlignCenter);
    ThemeWatch::followStyleSheet(
        title, [](bool dark) { return QStringLiteral("color: %1;").arg(DialogPalette::forMode(dark).title.name()); });
    column->addWidget(title);
    auto *box = new QLabel(value);
    box->setObjectName(QStringLiteral("copyValue"));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setAlignment(Qt::AlignCenter);
    box->setWordWrap(true);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    AppFont::setScaledFont(box, mono, 15);
    // The colours are worked out again from the mode passed in, not from the palette read at
    // construction. HexArgb keeps the alpha of the fill, which a plain name() would drop.
    ThemeWatch::followStyleSheet(box, [](bool dark) {
        const DialogPalette palette = DialogPalette::forMode(dark);
        return QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 12px; }")
            .arg(palette.title.name(), palette.secondaryFill.name(QColor::HexArgb));
    });
    column->addWidget(box);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *cancel = new DialogButton(QStringLiteral("取消"), DialogButton::Kind::secondary, palette);
    auto *copy = new DialogButton(QStringLiteral("复制"), DialogButton::Kind::primary, palette);
    copy->setObjectName(QStringLiteral("copyButton"));
    connect(cancel, &QAbstractButton::clicked, this, [this] { Q_EMIT cancelled(); });
    connect(copy, &QAbstractButton::clicked, this, [this] { Q_EMIT copyRequested(); });
    buttons->addWidget(cancel);
    buttons->addWidget(copy);
    column->addLayout(buttons);
}

QSize CopyDialog::sizeHint() const
{
    // The width is fixed at 340, which leaves 292 for the content between the two 24-pixel
    // margins. The height comes from the layout.
    return { 340, QWidget::sizeHint().height() };
}

void CopyDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 20, 20);
    p.fillPath(shape, DialogPalette::forMode(DesignTokens::isDark()).card);
}

void CopyDialog::present(const QString &label, const QString &value)
{
    fw::AppWindow *window = fw::AppWindow::current();
    // Without a current window nothing is created, and the caller gets no sign of it.
    if (!window)
        return;
    QPointer<fw::ModalLayer> layer = window->modalLayer();
    auto *dialog = new CopyDialog(label, value);
    connect(dialog, &CopyDialog::cancelled, dialog, [layer, dialog] {
        if (layer)
            layer->close(dialog);
    });
    // The value is read before close(), while the dialog is sure to exist. The layer is held
    // weakly and tested at click time; the copy and the toast do not depend on it.
    connect(dialog, &CopyDialog::copyRequested, dialog, [layer, dialog] {
        QApplication::clipboard()->setText(dialog->value());
        if (layer)
            layer->close(dialog);
        ToastUtils::showSuccess(QStringLiteral("复制成功"));
    });
    fw::fireAndForget(layer->present(dialog), QStringLiteral("CopyDialog.show"));
}
