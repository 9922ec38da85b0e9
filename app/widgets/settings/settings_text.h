#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

/// Text helpers shared by the settings screens: fonts at the app-wide text scale and labels that
/// keep the colour they are given.
namespace settingsui {

/// The app font at `pixelSize` × the text scale, in `weight`.
QFont font(qreal pixelSize, int weight = QFont::Normal);
/// Gives `widget` `font` (made by `font()`) and keeps its size following the text scale.
void setFont(QWidget *widget, const QFont &font);
/// A transparent label in `font` (made by `font()`) and `colour`; `wrap` lets it break lines. Its
/// size follows the text scale while it lives.
QLabel *label(const QString &text, const QFont &font, const QColor &colour, QWidget *parent = nullptr,
              bool wrap = false);
/// Changes the colour of a label made by `label`.
void setLabelColour(QLabel *label, const QColor &colour);
/// Title and secondary text colours of the settings rows.
QColor titleColour(bool dark);
QColor subtitleColour(bool dark);
/// "rgba(r,g,b,a)" for style sheets.
QString css(const QColor &colour);

} // namespace settingsui
