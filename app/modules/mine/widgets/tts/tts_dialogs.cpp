/*
 * Builds the reset confirmation by hand and shows it through the current window's modal layer. The
 * coroutine waits in present() until a button closes the dialog with its answer or it goes away
 * without one, and turns either into a plain bool. Nothing is reset here; the caller acts on the
 * answer.
 */
#include "modules/mine/widgets/tts/tts_dialogs.h"

#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/palette.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "framework/navigator.h"
#include "widgets/glyph_icon.h"
#include "widgets/settings/settings_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// One bullet line: a 6 px square whose 3 px radius makes it a circle, followed by the text, which
// takes the remaining width. The row has no parent until the caller adds it to a layout.
QWidget *TtsDialogs::_buildResetItem(const QString &text, bool dark)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 2, 0, 2);
    auto *dot = new QWidget;
    dot->setFixedSize(6, 6);
    dot->setAttribute(Qt::WA_StyledBackground);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(settingsui::css(DesignTokens::primary())));
    layout->addWidget(dot);
    layout->addWidget(settingsui::label(text, settingsui::font(13), settingsui::titleColour(dark)), 1);
    return row;
}

QCoro::Task<bool> TtsDialogs::showResetConfirmationDialog()
{
    fw::AppWindow *window = fw::AppWindow::current();
    // With no window there is nowhere to ask, so the answer is the same as for a cancel and
    // nothing gets reset.
    if (!window)
        co_return false;
    const bool dark = DesignTokens::isDark();
    auto *dialog = new QWidget;
    dialog->setObjectName(QStringLiteral("TtsResetDialog"));
    dialog->setAttribute(Qt::WA_StyledBackground);
    // The rule is tied to the object name, so the background and rounding don't spread to the
    // labels and buttons inside.
    dialog->setStyleSheet(QStringLiteral("#TtsResetDialog { background: %1; border-radius: 16px; }")
                              .arg(settingsui::css(DesignTokens::cardColor(dark))));
    dialog->setMinimumWidth(340);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    auto *title = new QHBoxLayout;
    title->addWidget(new GlyphIcon(Icons::restore, 22, QColor(Palette::tailwindAmber500)));
    title->addWidget(settingsui::label(QStringLiteral("确认重置"), settingsui::font(17, QFont::Bold),
                                       settingsui::titleColour(dark)),
                     1);
    column->addLayout(title);
    column->addWidget(settingsui::label(QStringLiteral("确定要将所有语音设置恢复到默认值吗？"), settingsui::font(14),
                                        settingsui::titleColour(dark)));
    column->addWidget(settingsui::label(QStringLiteral("这将重置以下设置："), settingsui::font(13),
                                        settingsui::subtitleColour(dark)));
    // These lines are only text. They don't control what the caller resets, so the list has to be
    // kept in agreement with it by hand.
    for (const QString &item : {QStringLiteral("语速设置"), QStringLiteral("音量设置"), QStringLiteral("音调设置"),
                                QStringLiteral("播放速度设置")})
        column->addWidget(_buildResetItem(item, dark));
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    auto *ok = new QPushButton(QStringLiteral("确认重置"));
    cancel->setObjectName(QStringLiteral("TtsResetCancel"));
    ok->setObjectName(QStringLiteral("TtsResetConfirm"));
    ok->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px; }")
                          .arg(settingsui::css(DesignTokens::primary()), settingsui::css(Qt::white)));
    for (QPushButton *b : {cancel, ok}) {
        b->setMinimumHeight(40);
        // Equal stretch gives both buttons the same width.
        buttons->addWidget(b, 1);
    }
    column->addLayout(buttons);
    fw::ModalLayer *modal = window->modalLayer();
    // The dialog is the context object, so the connections end with it. The pointers are captured
    // by value and don't refer back into the coroutine's frame.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [modal, dialog] { modal->close(dialog, false); });
    QObject::connect(ok, &QPushButton::clicked, dialog, [modal, dialog] { modal->close(dialog, true); });
    const std::optional<QVariant> result = co_await modal->present(dialog);
    // An empty optional means that no button gave an answer; it counts as not confirmed. The check
    // has to come before the value is read.
    co_return result && result->toBool();
}
