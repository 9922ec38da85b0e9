/*
 * Builds the small widgets of a text tool screen and hands them back without a parent, so the
 * caller must put each one into a layout or delete it. `label` is the base of `selectableLabel`
 * and `chip`, and `chip` is itself a `tintedBox` with one label inside. The box builders pass
 * their inner layout out through `column`, which is where the caller adds content. `clear` undoes
 * such content so that a layout can be filled again.
 */
#include "modules/text_check/widgets/text_tool_parts.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "widgets/rounded_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

namespace TextToolParts {

QLabel *label(const QString &text, qreal pixelSize, int weight, const QColor &colour, bool wrap)
{
    auto *l = new QLabel(text);
    // Plain text keeps markup in the text literal; a QLabel otherwise guesses the format and could
    // render it as rich text.
    l->setTextFormat(Qt::PlainText);
    AppFont::setScaledFont(l, pixelSize, weight);
    l->setWordWrap(wrap);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

QLabel *selectableLabel(const QString &text, qreal pixelSize, const QColor &colour)
{
    QLabel *l = label(text, pixelSize, QFont::Normal, colour);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setCursor(Qt::IBeamCursor);
    return l;
}

RoundedPanel *card(bool dark, QVBoxLayout **column, int padding)
{
    auto *panel = new RoundedPanel;
    RoundedPanel::Style style;
    style.fill = DesignTokens::cardColor(dark);
    style.border = DesignTokens::cardBorder(dark);
    style.borderWidth = 1;
    style.radius = 20;
    style.shadows = DesignTokens::getDynamicShadow(dark, BoxShadowType::light);
    panel->setPanelStyle(style);
    panel->setOuterMargins(QMargins(2, 2, 2, 6));
    auto *layout = new QVBoxLayout(panel);
    // Repeats the outer margins (2, 2, 2, 6) on top of `padding`, so the default 18 gives 20 on
    // three sides and 24 below; change both together.
    layout->setContentsMargins(padding + 2, padding + 2, padding + 2, padding + 6);
    layout->setSpacing(12);
    if (column)
        *column = layout;
    return panel;
}

RoundedPanel *tintedBox(const QColor &colour, qreal alpha, qreal radius, QVBoxLayout **column, int padding)
{
    auto *panel = new RoundedPanel;
    RoundedPanel::Style style;
    QColor fill = colour;
    // Replaces any alpha `colour` already had; it does not multiply the two.
    fill.setAlphaF(alpha);
    style.fill = fill;
    style.radius = radius;
    panel->setPanelStyle(style);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(8);
    if (column)
        *column = layout;
    return panel;
}

QWidget *chip(const QString &text, const QColor &colour, qreal pixelSize)
{
    QVBoxLayout *column = nullptr;
    RoundedPanel *box = tintedBox(colour, 0.12, 10, &column, 0);
    column->setContentsMargins(10, 3, 10, 3);
    QLabel *l = label(text, pixelSize, QFont::DemiBold, colour, false);
    l->setAlignment(Qt::AlignCenter);
    column->addWidget(l);
    // Maximum stops the pill growing wider than its text needs when the row has spare room.
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return box;
}

void clear(QLayout *layout)
{
    if (!layout)
        return;
    // Taking item 0 moves the others up, so the loop ends when takeAt returns null on an empty
    // layout.
    while (QLayoutItem *item = layout->takeAt(0)) {
        // The widget is deleted at once, so no pointer to it may be used afterwards. A nested
        // layout is its own item: it is emptied first and then freed by the `delete item` below.
        if (QWidget *w = item->widget())
            delete w;
        else if (QLayout *inner = item->layout())
            clear(inner);
        delete item;
    }
}

QString css(const QColor &colour)
{
    // Alpha is written as a fraction with three decimals: opaque red at half alpha becomes
    // "rgba(255,0,0,0.500)".
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(QString::number(colour.alphaF(), 'f', 3));
}

} // namespace TextToolParts
