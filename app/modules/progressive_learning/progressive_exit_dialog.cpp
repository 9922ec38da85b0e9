/*
 * Builds the card shown before a run is left, from top to bottom: warning icon and title, body
 * text, a tinted note and the two buttons. Everything is put together in the constructor, and text
 * colours are taken there from the palette that isDark selects.
 */
#include "modules/progressive_learning/progressive_exit_dialog.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "modules/progressive_learning/stages/progressive_stage_palette.h"
#include "widgets/dialogs/dialog_button.h"
#include "widgets/glyph_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// An information strip that paints its own rounded, lightly tinted background under an icon and a
// wrapping text. The layout margins keep both clear of the painted edge.
class ExitDialogNote : public QWidget {
public:
    explicit ExitDialogNote(const DialogPalette &palette)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(8);
        // Top alignment keeps the icon beside the first line when the text wraps to several.
        row->addWidget(new GlyphIcon(Icons::info_outline, 18, DesignTokens::primary(), this), 0, Qt::AlignTop);
        auto *text = new QLabel(QStringLiteral("已学习内容会计入今日学习记录"), this);
        text->setWordWrap(true);
        AppFont::setScaledFont(text, 13);
        // The label's palette is copied, changed in one role and set back, so its other colours
        // stay as they were.
        QPalette p = text->palette();
        p.setColor(QPalette::WindowText, palette.body);
        text->setPalette(p);
        row->addWidget(text, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(path, withOpacity(DesignTokens::primary(), 0.08));
    }
};

} // namespace

ProgressiveExitDialog::ProgressiveExitDialog(bool isDark, QWidget *parent)
    : DialogCard(DialogPalette::forMode(isDark), 0, parent)
{
    setObjectName(QStringLiteral("ProgressiveExitDialog"));
    const DialogPalette &p = dialogPalette();
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new GlyphIcon(Icons::warning, 24, ProgressiveStagePalette::orange(), this));
    auto *title = new QLabel(QStringLiteral("确认退出学习？"), this);
    title->setObjectName(QStringLiteral("exitTitle"));
    AppFont::setScaledFont(title, 18, QFont::Bold);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, p.title);
    title->setPalette(titlePalette);
    // The stretch factor gives the title all the remaining width, which holds the icon at the left
    // edge.
    titleRow->addWidget(title, 1);
    column()->addLayout(titleRow);
    column()->addSpacing(14);
    auto *body = new QLabel(QStringLiteral("您的学习进度将会自动保存，但有几率无法保存"), this);
    body->setWordWrap(true);
    AppFont::setScaledFont(body, 15);
    QPalette bodyPalette = body->palette();
    bodyPalette.setColor(QPalette::WindowText, p.body);
    body->setPalette(bodyPalette);
    column()->addWidget(body);
    column()->addSpacing(12);
    // The note is created without a parent; it gets one through the layout it is added to.
    column()->addWidget(new ExitDialogNote(p));
    column()->addSpacing(22);
    addButtons(new DialogButton(QStringLiteral("继续学习"), DialogButton::Kind::secondary, p),
        new DialogButton(QStringLiteral("确认退出"), DialogButton::Kind::primary, p));
}
