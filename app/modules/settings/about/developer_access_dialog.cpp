/*
 * Builds the password dialog and paints its rounded card. The typed text is only passed on through
 * signals, so whoever opens the dialog decides what it means and takes the dialog away. Enter in
 * the field and the confirm button both emit submitted with the field's current text; the cancel
 * button emits cancelled. Labels, field and background each keep up with the theme in their own
 * way: a followed palette token, a style sheet function and a palette read at each paint.
 */
#include "modules/settings/about/developer_access_dialog.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/dialog_palette.h"
#include "design/divider_line.h"
#include "design/theme_watch.h"
#include "widgets/dialogs/dialog_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QLabel *developerAccessDialogText(const QString &value, int px, bool bold, const QColor &colour)
{
    auto *label = new QLabel(value);
    QFont f = label->font();
    f.setBold(bold);
    AppFont::setScaledFont(label, f, px);
    label->setWordWrap(true);
    // The label follows a palette token and not the fixed colour, so it changes with the theme.
    // The token is looked up in the palette of the current mode, so the caller must pass a colour
    // taken from that same palette.
    ThemeWatch::followColour(
        label, QPalette::WindowText, DialogPalette::forMode(DesignTokens::isDark()).tokenOf(colour));
    return label;
}

} // namespace

DeveloperAccessDialog::DeveloperAccessDialog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DeveloperAccessDialog"));
    const DialogPalette palette = DialogPalette::forMode(DesignTokens::isDark());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    column->addWidget(developerAccessDialogText(QStringLiteral("开发者入口"), 18, true, palette.title));
    column->addWidget(
        developerAccessDialogText(QStringLiteral("请输入密码以进入开发者日志页面"), 14, false, palette.body));
    column->addWidget(developerAccessDialogText(QStringLiteral("密码"), 13, true, palette.body));

    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("developerCodeField"));
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setMaxLength(6);
    m_field->setPlaceholderText(QStringLiteral("请输入6位数字密码"));
    m_field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhHiddenText);
    m_field->setMinimumHeight(44);
    AppFont::setScaledFont(m_field, 15);
    // The style sheet comes from a function of the dark flag, so the border colour can be worked
    // out again for the other theme.
    ThemeWatch::followStyleSheet(m_field, [](bool dark) {
        return QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 10px; padding: 0 12px; }")
            .arg(DividerLine::css(dark));
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { Q_EMIT submitted(m_field->text()); });
    column->addWidget(m_field);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *cancel = new DialogButton(QStringLiteral("取消"), DialogButton::Kind::secondary, palette);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *confirm = new DialogButton(QStringLiteral("确认"), DialogButton::Kind::primary, palette);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    connect(cancel, &QAbstractButton::clicked, this, [this] { Q_EMIT cancelled(); });
    connect(confirm, &QAbstractButton::clicked, this, [this] { Q_EMIT submitted(m_field->text()); });
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addSpacing(4);
    column->addLayout(buttons);
}

// Fixes the preferred width at 340 and leaves the height to the layout, which knows how much room
// the texts and the field need.
QSize DeveloperAccessDialog::sizeHint() const
{
    return { 340, QWidget::sizeHint().height() };
}

// Fills only the rounded shape, so the four corners outside the 20 pixel radius stay unpainted.
// The palette is read here and not kept from the constructor, so a repaint is enough to show the
// current theme.
void DeveloperAccessDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 20, 20);
    p.fillPath(shape, DialogPalette::forMode(DesignTokens::isDark()).card);
}
