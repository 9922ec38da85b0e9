/*
 * Draws the section's buttons by hand and turns note messages into coloured snackbars. The setters
 * only store state and ask for a repaint; paintEvent then derives box, glyph and label from that
 * state and the current theme. While busy, painting stops after the box and a child spinner fills
 * the middle, so the button keeps its size.
 */
#include "modules/word_notes/word_note_views.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/text_paint.h"
#include "framework/container.h"
#include "global/auth_service.h"
#include "modules/word_notes/word_note_palette.h"
#include "widgets/progress_spinner.h"
#include "widgets/toasts/app_snackbar.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr int kNoteButtonHeight = 48;
constexpr int kNoteButtonGlyph = 20;
constexpr qreal kNoteButtonRadius = 14;
} // namespace

WordNoteActionButton::WordNoteActionButton(
    const QString &label, std::optional<IconName> glyph, Kind kind, QWidget *parent)
    : QAbstractButton(parent), m_kind(kind), m_glyph(glyph)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    AppFont::setScaledFont(this, 15, QFont::DemiBold);
    // A child widget paints above its parent, so the ring needs no drawing in paintEvent; it stays
    // hidden until setBusy shows it.
    m_spinner = new ProgressSpinner(20, 2, WordNotePalette::onAccent(), this);
    m_spinner->hide();
}

void WordNoteActionButton::setGlyph(std::optional<IconName> glyph)
{
    m_glyph = glyph;
    update();
}

void WordNoteActionButton::setBusy(bool busy)
{
    m_busy = busy;
    m_spinner->setVisible(busy);
    update();
}

QSize WordNoteActionButton::sizeHint() const
{
    // The glyph and its 8 pixel gap count only when there is a glyph: a 60 pixel label with one
    // asks for 60 + 28 + 40 = 128.
    const int content = fontMetrics().horizontalAdvance(text()) + (m_glyph ? kNoteButtonGlyph + 8 : 0);
    // The height follows the scaled font once that outgrows the fixed value: a line of 20 gives
    // 48, a line of 30 gives 54.
    return { content + 40, std::max(kNoteButtonHeight, fontMetrics().height() + 24) };
}

void WordNoteActionButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void WordNoteActionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = DesignTokens::isDark();
    if (!isEnabled())
        p.setOpacity(0.5);
    QPainterPath box;
    // The half pixel inset puts the one pixel border on pixel centres; on the bare edge half the
    // stroke would be clipped.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kNoteButtonRadius, kNoteButtonRadius);
    QColor content;
    if (m_kind == Kind::filled) {
        p.fillPath(box, isDown() ? DesignTokens::primary().darker(110) : DesignTokens::primary());
        content = WordNotePalette::onAccent();
    } else {
        p.fillPath(box, WordNotePalette::accentFill(dark));
        p.setPen(QPen(WordNotePalette::accentBorder(dark), 1));
        p.drawPath(box);
        content = DesignTokens::primary();
    }
    if (m_busy)
        return;
    const QFontMetrics fm(font());
    const int glyphRoom = m_glyph ? kNoteButtonGlyph + 8 : 0;
    // Keeps 16 pixels free at each side. With a width of 200, a glyph and an 80 pixel label, left
    // is (200 - 80 - 28) / 2 = 46, so the glyph starts at 46 and the text at 74.
    const int textWidth = std::min(fm.horizontalAdvance(text()), width() - 32 - glyphRoom);
    const qreal left = (width() - textWidth - glyphRoom) / 2.0;
    if (m_glyph)
        AppIcon::paint(p, *m_glyph,
            QRectF(left, (height() - kNoteButtonGlyph) / 2.0, kNoteButtonGlyph, kNoteButtonGlyph), content);
    p.setPen(content);
    p.setFont(font());
    TextPaint::draw(p, QRectF(left + glyphRoom, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
        fm.elidedText(text(), Qt::ElideRight, textWidth + 1));
}

void showWordNoteSnackbar(const QString &title, const QString &message, bool problem)
{
    SnackbarOptions options;
    options.title = title;
    options.message = message;
    options.colour = problem ? WordNotePalette::problemSnackbar() : WordNotePalette::successSnackbar();
    options.edge = fw::SnackbarEdge::Bottom;
    AppSnackbar::show(options);
}

bool wordNoteUserSignedIn()
{
    const AuthService *auth = fw::Container::instance().tryFind<AuthService>();
    return auth && auth->isLoggedInValue();
}
