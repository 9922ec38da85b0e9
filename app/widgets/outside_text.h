#pragma once

#include <QString>

class QLabel;
class QWidget;

/// Text from a server or a user where Qt would read markup. Qt takes a tooltip or an AutoText
/// label that looks like markup (Qt::mightBeRichText) for rich text, so `<img src=file:…>` in a
/// book's title would draw a local file. Once installed, every label of the process shows its
/// text as plain text from its first polish on (a later switch to markup is undone before the
/// label is laid out or painted), and every widget's tooltip is escaped when set,
/// unless the app wrote the markup itself and says so here (scripts/check-markup refuses the
/// rest, and a tooltip shown by hand through QToolTip::showText takes toolTip()).
namespace OutsideText {

/// Watches every widget of the application: labels turn plain when polished and whenever they
/// are switched to markup later, tooltips are escaped when set. Later calls do nothing.
void install();

/// `text` as a tooltip shows it as typed: text that looks like markup comes escaped. Text that
/// already came through here is handed on unchanged.
QString toolTip(const QString &text);
/// `widget`'s tooltip set to `text`, shown as typed.
void setToolTip(QWidget *widget, const QString &text);
/// `label` shows markup the app writes itself; whoever writes it escapes the outside text in it
/// (QString::toHtmlEscaped).
void useAppMarkup(QLabel *label);

} // namespace OutsideText
