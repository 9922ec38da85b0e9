#pragma once

#include <QString>

#include <functional>

class QLabel;
class QWidget;

/// Pixel font sizes written into style sheets and the app's own label markup follow the text
/// scale like every font AppFont hands out. The application watches every widget: a style sheet
/// (or the markup of a label that shows it, whenever it is set) with "font-size: 15px" is
/// shown at 15 px times the scale, and again at the new scale after every change. Code keeps
/// writing the sizes before the scale; a sheet read back (`styleSheet()`) is the one shown, so
/// one built from it is written whole again, not edited.
namespace ScaledCss {

/// `css` with every pixel font size ("font-size: 15px", "font: bold 15px") times `scale`.
QString scaled(const QString &css, qreal scale);
/// `w`'s style sheet as code wrote it, before the scale.
QString writtenSheet(const QWidget *w);
/// `w`'s style sheet as written by code passed through `edit`, and shown at the scale in use.
void rewrite(QWidget *w, const std::function<QString(const QString &)> &edit);
/// Starts watching the widgets of the application; later calls do nothing.
void install();
/// Markup is read only in labels `isAppMarkup` holds for: the outside-text guard names the app's
/// own, and every other label shows its text as typed, whichever of the two sees a label first.
void readMarkupOnlyOf(bool (*isAppMarkup)(const QLabel *));

} // namespace ScaledCss
