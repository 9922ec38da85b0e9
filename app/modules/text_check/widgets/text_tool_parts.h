#pragma once

#include <QColor>
#include <QString>

class QBoxLayout;
class QLabel;
class QLayout;
class QVBoxLayout;
class QWidget;
class RoundedPanel;

/// Small building blocks the text check and translate screens share: cards, tinted boxes and
/// labels in the app font, all coloured by the caller from the theme or a page palette.
namespace TextToolParts {

/// A label at `pixelSize` (text scale applied), word-wrapped unless `wrap` is false.
QLabel *label(const QString &text, qreal pixelSize, int weight, const QColor &colour, bool wrap = true);
/// `label` whose text can be selected with the mouse.
QLabel *selectableLabel(const QString &text, qreal pixelSize, const QColor &colour);
/// A result card of the theme (surface, border, soft shadow); its layout is `column`.
RoundedPanel *card(bool dark, QVBoxLayout **column, int padding = 18);
/// A rounded box filled with `colour` at `alpha`; its layout is `column`.
RoundedPanel *tintedBox(const QColor &colour, qreal alpha, qreal radius, QVBoxLayout **column, int padding = 12);
/// A pill of `text` in `colour` on a light tint of it.
QWidget *chip(const QString &text, const QColor &colour, qreal pixelSize = 12);
/// Removes and deletes every item (and widget) of `layout`.
void clear(QLayout *layout);
/// A style-sheet colour ("rgba(r,g,b,a)" form) for `colour`.
QString css(const QColor &colour);

} // namespace TextToolParts
