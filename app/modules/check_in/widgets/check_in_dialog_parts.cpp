/*
 * Builds the shared pieces of the check-in dialogs and paints their rounded shapes by hand instead
 * of through style sheets. The frame stacks header, scrolling content and button in one column,
 * and its size hint is worked out from the content, so short dialogs stay small and long ones
 * scroll. Rows and option cards derive their fills and borders from one accent colour at different
 * opacities. Taps and presses leave through callbacks given at construction, while the close
 * button asks the current window's modal layer to remove the dialog.
 */
#include "modules/check_in/widgets/check_in_dialog_parts.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "design/text_paint.h"
#include "design/theme_carry.h"
#include "framework/app_window.h"
#include "framework/modal_layer.h"
#include "modules/check_in/check_in_palette.h"
#include "widgets/glyph_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/plain_ui.h"
#include "widgets/transparent_scroll_area.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// With a dialog width of 340 this leaves 300 px for the content. DialogPrimaryButton::sizeHint()
// subtracts the same two sides as a literal 40, so the two must change together.
constexpr int padding = 20;
constexpr qreal radius = 20;

// Replaces the alpha of the copy instead of multiplying it, so a colour that is already
// translucent ends up at exactly `opacity`.
QColor tint(QColor c, qreal opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}
} // namespace

// The layouts reparent the content views and the button, so the dialog owns them afterwards.
// `primaryButton` may be null.
CheckInBaseDialog::CheckInBaseDialog(
    const QString &title, QList<QWidget *> content, QWidget *primaryButton, QWidget *parent)
    : QWidget(parent), title(title)
{
    setObjectName(QStringLiteral("CheckInBaseDialog"));
    // The check-in screens' own greys and fills follow a switch like the tokens.
    using Role = ThemeCarry::Role;
    namespace Pal = CheckInPalette;
    ThemeCarry::usePairs(this,
        { { Pal::muted(false), Pal::muted(true), Role::ink }, { Pal::faint(false), Pal::faint(true), Role::ink },
            { Pal::track(false), Pal::track(true), Role::surface } });
    // Read once, for the colours handed to the child widgets below; the card fill asks again at
    // each paint.
    const bool dark = DesignTokens::isDark();
    setAttribute(Qt::WA_StyledBackground, false);
    auto *column = PlainUi::vbox(this, 12);
    column->setContentsMargins(padding, 16, padding, padding);

    auto *header = PlainUi::hbox(nullptr, 8);
    QLabel *heading = CheckInPalette::headingInk(PlainUi::label(title, 18, QFont::Bold, CheckInPalette::heading(dark)));
    heading->setObjectName(QStringLiteral("dialogTitle"));
    // A zero minimum and the Ignored policy keep a long title from claiming its full text width,
    // which would push the close button out of the fixed-width card.
    heading->setMinimumWidth(0);
    heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(heading, 1);
    auto *close = new GlyphButton(Icons::close, 22, CheckInPalette::muted(dark), 32);
    close->setObjectName(QStringLiteral("dialogClose"));
    close->setFixedSize(32, 32);
    connect(close, &GlyphButton::clicked, this, [this] { closeDialog(); });
    m_close = close;
    header->addWidget(close);
    column->addLayout(header);

    m_content = new QWidget;
    auto *inner = PlainUi::vbox(m_content, 12);
    for (QWidget *w : content)
        inner->addWidget(w);
    QScrollArea *scroll = makeTransparentScrollArea(m_content);
    m_scroll = scroll;
    // Only the scroll area has a stretch factor, so it gives up height when the dialog is capped,
    // and the button below it stays in view.
    column->addWidget(scroll, 1);
    if (primaryButton)
        column->addWidget(primaryButton);
    else
        column->addSpacing(8);
    setFixedWidth(maxWidth);
}

// A scroll area's own hint need not match its content, so it is taken out of the layout's height
// and the content's full height put in. With a frame of 130 and content of 300 the result is 434;
// content of 700 would give 834 and is capped at 600, where scrolling takes over.
QSize CheckInBaseDialog::sizeHint() const
{
    const int contentHeight = m_content->sizeHint().height();
    const int frame = layout()->sizeHint().height() - m_scroll->sizeHint().height();
    return { maxWidth, std::min(maxHeight, frame + contentHeight + 4) };
}

// Does not resize the dialog itself; sizeHint() measures the content on every call and so counts
// the new view the next time it is asked.
void CheckInBaseDialog::addContent(QWidget *view)
{
    m_content->layout()->addWidget(view);
}

// Does nothing when there is no current window.
void CheckInBaseDialog::closeDialog()
{
    if (fw::AppWindow *window = fw::AppWindow::current())
        window->modalLayer()->close(this);
}

void CheckInBaseDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(path, CheckInPalette::dialogCard(DesignTokens::isDark()));
}

// `color` tints the background and the badge, and colours the icon. When highlighted, it also
// draws the border and the value text.
DialogInfoRow::DialogInfoRow(
    const QString &label, const QString &value, IconName icon, const QColor &color, bool highlighted, QWidget *parent)
    : QWidget(parent), label(label), value(value), m_color(color), m_highlighted(highlighted)
{
    const bool dark = DesignTokens::isDark();
    auto *row = PlainUi::hbox(this, 10);
    row->setContentsMargins(12, 10, 12, 10);
    auto *badge = PlainUi::panel(tint(color, 0.15), 8, QBoxLayout::LeftToRight, QMargins(6, 6, 6, 6));
    PlainUi::boxOf(badge)->addWidget(new GlyphIcon(icon, 18, color));
    row->addWidget(badge);
    row->addWidget(CheckInPalette::mutedInk(PlainUi::label(label, 14, QFont::Normal, CheckInPalette::muted(dark))));
    row->addStretch(1);
    QLabel *v = PlainUi::label(value, 14, QFont::DemiBold, highlighted ? color : CheckInPalette::heading(dark));
    // A highlighted value keeps the accent colour, so only the plain one is registered as heading
    // ink.
    if (!highlighted)
        CheckInPalette::headingInk(v);
    v->setObjectName(QStringLiteral("infoValue"));
    row->addWidget(v);
}

void DialogInfoRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the 1 px border: half of the pen lies outside the path, and 0.75
    // px keeps that half and its smoothed edge inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath path;
    path.addRoundedRect(box, 12, 12);
    painter.fillPath(path, tint(m_color, 0.08));
    if (m_highlighted) {
        painter.setPen(QPen(tint(m_color, 0.6), 1));
        painter.drawPath(path);
    }
}

DialogOptionCard::DialogOptionCard(const QString &title, const QString &subtitle, IconName icon, const QColor &color,
    std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), title(title), m_color(color), m_onTap(std::move(onTap))
{
    const bool dark = DesignTokens::isDark();
    setCursor(Qt::PointingHandCursor);
    auto *row = PlainUi::hbox(this, 12);
    row->setContentsMargins(14, 12, 14, 12);
    // A 22 px icon with 9 px margins makes a 40 px square, which the corner radius of 20 turns
    // into a circle.
    auto *badge = PlainUi::panel(tint(color, 0.15), 20, QBoxLayout::LeftToRight, QMargins(9, 9, 9, 9));
    PlainUi::boxOf(badge)->addWidget(new GlyphIcon(icon, 22, color));
    row->addWidget(badge);
    auto *texts = PlainUi::vbox(nullptr, 2);
    texts->addWidget(CheckInPalette::headingInk(PlainUi::label(title, 15, QFont::Bold, CheckInPalette::heading(dark))));
    texts->addWidget(
        CheckInPalette::mutedInk(PlainUi::label(subtitle, 12, QFont::Normal, CheckInPalette::muted(dark))));
    row->addLayout(texts, 1);
    row->addWidget(new GlyphIcon(Icons::chevron_right, 20, CheckInPalette::faint(dark)));
}

void DialogOptionCard::tap()
{
    if (m_onTap) {
        // The action may close the dialog and destroy this card together with m_onTap. Running a
        // local copy keeps the callable and its captures alive until it returns; no member may be
        // touched after the call.
        std::function<void()> action = m_onTap;
        action();
    }
}

void DialogOptionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 14, 14);
    painter.fillPath(path, tint(m_color, 0.06));
    painter.setPen(QPen(tint(m_color, 0.4), 1));
    painter.drawPath(path);
}

// Acts on release, and only inside the card, so sliding off before letting go cancels the tap.
// tap() stays the last step because the card may be gone afterwards.
void DialogOptionCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

// Without `color` the theme's primary colour is read here once and kept. An empty `onPressed` is
// allowed and makes a click do nothing.
DialogPrimaryButton::DialogPrimaryButton(const QString &text, std::function<void()> onPressed,
    std::optional<IconName> icon, std::optional<QColor> color, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_color(color.value_or(DesignTokens::primary()))
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
}

void DialogPrimaryButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(path, isDown() ? m_color.darker(115) : m_color);
    const QFont font = AppFont::font(16, QFont::Bold);
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(text());
    const int iconSide = m_icon ? 20 : 0;
    const int gap = m_icon ? 8 : 0;
    // Centres icon, gap and text as one group. At width 300 with 72 px of text and an icon, x is
    // (300 - 72 - 20 - 8) / 2 = 100, so the text starts at 128 and ends at 200; without an icon it
    // starts at 114. Text wider than the button makes x negative and runs over both edges.
    int x = (width() - textWidth - iconSide - gap) / 2;
    const QColor white = CheckInPalette::rgba(CheckInPalette::white);
    if (m_icon) {
        AppIcon::paint(painter, *m_icon, QRectF(x, (height() - iconSide) / 2.0, iconSide, iconSide), white);
        x += iconSide + gap;
    }
    painter.setFont(font);
    painter.setPen(white);
    // The 2 extra px give slack for glyphs that reach slightly past the measured advance.
    TextPaint::draw(painter, QRect(x, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
