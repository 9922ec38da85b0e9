/*
 * Builds the ready-styled widgets of the flashcard screens: text, cards, buttons and headings, and
 * formats a playback speed. Theme colours are read from DesignTokens while a widget is built and
 * written into its palette or style sheet, so nothing here recolours it after a theme change. Each
 * builder returns a widget without a parent, which the caller has to place in a layout or delete.
 * The three button builders share one order of steps: style, connect the tap, then pass the
 * enabled flag to dim.
 */
#include "modules/flashcard_learning/views/flashcard_ui.h"

#include "design/app_font.h"
#include "design/app_icon.h"
#include "design/design_tokens.h"
#include "modules/flashcard_learning/widgets/flashcard_palette.h"
#include "widgets/glyph_icon.h"
#include "widgets/outside_text.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace FlashcardUi {

// The colour goes into the palette's WindowText role, the one QLabel draws plain text with, so no
// style sheet is needed.
QLabel *label(const QString &text, qreal size, int weight, const QColor &colour)
{
    auto *l = new QLabel(text);
    AppFont::setScaledFont(l, size, weight);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

QWidget *card(int radius, const QColor &accent)
{
    const bool dark = DesignTokens::isDark();
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("flashcardPanel"));
    // Lets the style sheet's background and border be drawn on a bare QWidget.
    w->setAttribute(Qt::WA_StyledBackground);
    const QColor fill = accent.isValid() ? withOpacity(accent, 0.08) : DesignTokens::cardColor(dark);
    const QColor border = accent.isValid() ? withOpacity(accent, 0.5) : DesignTokens::cardBorder(dark);
    // The rule matches by object name, which keeps the frame off widgets placed on the card; a
    // renamed card no longer matches it. HexArgb keeps the alpha in the colour name; the default
    // format would drop it and turn the faint tint solid.
    w->setStyleSheet(QStringLiteral("#flashcardPanel { background: %1; border: 1px solid %2; border-radius: %3px; }")
                         .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb))
                         .arg(radius));
    return w;
}

namespace {

// Attaches the effect only when disabled. Calling setEnabled(true) on the widget later would leave
// the opacity in place, so a change of state calls for a new button.
void dim(QWidget *w, bool enabled, qreal opacity)
{
    w->setEnabled(enabled);
    if (!enabled) {
        auto *effect = new QGraphicsOpacityEffect(w);
        effect->setOpacity(opacity);
        w->setGraphicsEffect(effect);
    }
}

} // namespace

QPushButton *actionButton(IconName icon, const QString &text, const QColor &colour, bool filled,
    std::function<void()> onTap, bool enabled, int height)
{
    const bool dark = DesignTokens::isDark();
    auto *b = new QPushButton(text);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(height);
    AppFont::setScaledFont(b, 15, QFont::Bold);
    const QColor ink = filled ? FlashcardPalette::white() : colour;
    b->setIcon(AppIcon::icon(icon, ink));
    b->setIconSize(QSize(20, 20));
    const QColor fill = filled ? colour : DesignTokens::cardColor(dark);
    const QColor border = filled ? colour : withOpacity(colour, 0.35);
    b->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: 1.5px solid %3; border-radius: 16px; }")
            .arg(ink.name(QColor::HexArgb), fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    // With b as context the connection ends with the button. The lambda holds its own copy of
    // onTap, and an empty one makes the tap do nothing instead of throwing.
    QObject::connect(b, &QPushButton::clicked, b, [onTap] {
        if (onTap)
            onTap();
    });
    dim(b, enabled, 0.5);
    return b;
}

QPushButton *circleButton(
    IconName icon, const QString &tooltip, const QColor &colour, std::function<void()> onTap, bool enabled)
{
    const bool dark = DesignTokens::isDark();
    auto *b = new QPushButton;
    OutsideText::setToolTip(b, tooltip);
    // The button shows no text, so the tooltip doubles as the name a screen reader announces.
    b->setAccessibleName(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    // The style sheet's radius of 24 is half this size, which makes the circle; change both
    // together.
    b->setFixedSize(48, 48);
    b->setIcon(AppIcon::icon(icon, colour));
    b->setIconSize(QSize(22, 22));
    b->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 24px; }")
            .arg(DesignTokens::cardColor(dark).name(QColor::HexArgb), withOpacity(colour, 0.3).name(QColor::HexArgb)));
    QObject::connect(b, &QPushButton::clicked, b, [onTap] {
        if (onTap)
            onTap();
    });
    dim(b, enabled, 0.4);
    return b;
}

QPushButton *panelButton(IconName icon, const QString &title, const QString &subtitle, const QColor &colour,
    std::function<void()> onTap, bool enabled)
{
    const bool dark = DesignTokens::isDark();
    auto *b = new QPushButton;
    b->setObjectName(QStringLiteral("panelButton"));
    b->setAccessibleName(title);
    b->setCursor(Qt::PointingHandCursor);
    // QPushButton derives its size hint from its own text and icon, both absent here, not from the
    // layout on it. This minimum gives the content room: the badge row needs 10 + 40 + 10 = 60.
    b->setMinimumHeight(64);
    b->setStyleSheet(
        QStringLiteral("#panelButton { background: %1; border: 1px solid %2; border-radius: 14px; }")
            .arg(DesignTokens::cardColor(dark).name(QColor::HexArgb), withOpacity(colour, 0.25).name(QColor::HexArgb)));
    auto *h = new QHBoxLayout(b);
    h->setContentsMargins(12, 10, 12, 10);
    h->setSpacing(12);
    auto *badge = new QLabel;
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(AppIcon::pixmap(icon, 20, colour, b->devicePixelRatioF()));
    badge->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 20px;").arg(withOpacity(colour, 0.12).name(QColor::HexArgb)));
    h->addWidget(badge);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(title, 15, QFont::Bold, DesignTokens::mainText(dark)));
    texts->addWidget(label(subtitle, 12, QFont::Normal, DesignTokens::secondaryText(dark)));
    h->addLayout(texts, 1);
    h->addWidget(new GlyphIcon(Icons::chevron_right, 14, DesignTokens::secondaryText(dark)));
    // Lets a press on the badge, texts or arrow reach the button below. It must run after the
    // layouts are filled, as it covers just the children that exist by then.
    for (QWidget *child : b->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    QObject::connect(b, &QPushButton::clicked, b, [onTap] {
        if (onTap)
            onTap();
    });
    dim(b, enabled, 0.5);
    return b;
}

QWidget *heading(IconName icon, const QString &title, const QColor &iconColour)
{
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    h->addWidget(new GlyphIcon(icon, 20, iconColour));
    h->addWidget(label(title, 15, QFont::Bold, DesignTokens::mainText(DesignTokens::isDark())), 1);
    return w;
}

// Rounds in whole tenths: 1.25 gives 12.5 + 0.5 = 13, shown as 1.3x, and 1 gives 1.0x. The 1e-9
// lifts a product that lands a hair under a half.
QString speedText(double speed)
{
    // A half goes up (0.75 → 0.8), which printf's rounding of the binary value does not promise.
    const double tenths = std::floor(speed * 10.0 + 0.5 + 1e-9);
    return QString::number(tenths / 10.0, 'f', 1) + QLatin1Char('x');
}

} // namespace FlashcardUi
