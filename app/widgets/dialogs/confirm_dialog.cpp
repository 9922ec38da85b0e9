/*
 * Builds a question card by filling the column that the base card provides, from top to bottom: an
 * optional coloured icon tile, the title, the message and the button row. All of this happens
 * once, in the constructor; card painting, the Enter key and the answer signals come from the base
 * class.
 */
#include "widgets/dialogs/confirm_dialog.h"

#include "design/design_tokens.h"
#include "widgets/dialogs/dialog_button.h"
#include "widgets/glyph_icon.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kTitleGap = 12;
constexpr int kButtonsGap = 24;
constexpr int kTileSide = 56;
constexpr int kTileRadius = 16;
constexpr int kTileIcon = 28;
constexpr int kTileGap = 16;

/// A rounded square of one colour behind a centred icon.
class IconTile : public QWidget {
public:
    IconTile(QColor colour, QWidget *icon) : m_colour(colour)
    {
        setFixedSize(kTileSide, kTileSide);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the icon a child of the tile, so it is drawn over the painted square
        // and deleted with it.
        layout->addWidget(icon, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colour);
        p.drawRoundedRect(rect(), kTileRadius, kTileRadius);
    }

private:
    QColor m_colour;
};
} // namespace

ConfirmDialog::ConfirmDialog(const Options &options, QWidget *parent)
    : DialogCard(DialogPalette::forMode(options.isDark), 0, parent)
{
    setObjectName(QStringLiteral("ConfirmDialog"));
    const DialogPalette &p = dialogPalette();
    m_title = textLabel(options.title, QStringLiteral("title"), titlePx, QFont::Bold, p.title);
    m_message = textLabel(options.message, QStringLiteral("message"), messagePx, QFont::Normal, p.body);
    // Without an icon neither the tile nor its gap is added; tileIcon() then stays null and
    // tileColour() an invalid colour.
    if (options.icon) {
        m_tileColour = options.isDanger ? p.danger : DesignTokens::primary();
        m_tileIcon = new GlyphIcon(*options.icon, kTileIcon, Qt::white);
        column()->addWidget(new IconTile(m_tileColour, m_tileIcon), 0, Qt::AlignHCenter);
        column()->addSpacing(kTileGap);
    }
    column()->addWidget(m_title);
    column()->addSpacing(kTitleGap);
    column()->addWidget(m_message);
    column()->addSpacing(kButtonsGap);
    const auto confirmKind = options.isDanger ? DialogButton::Kind::danger : DialogButton::Kind::primary;
    // The buttons come last because addButtons appends its row to the end of the column; that row
    // also gives them their parent.
    addButtons(new DialogButton(options.cancelText, DialogButton::Kind::secondary, p),
               new DialogButton(options.confirmText, confirmKind, p));
}
