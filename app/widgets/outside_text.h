#pragma once

#include <QString>

class QLabel;
class QWidget;

/// Text from a server or a user where Qt would read markup. Qt takes a tooltip or an AutoText
/// label that looks like markup (Qt::mightBeRichText) for rich text, so `<img src=file:…>` in a
/// book's title would draw a local file. Every tooltip goes through here, and the few labels
/// that show markup the app writes itself say so here (scripts/check-markup refuses the rest).
namespace OutsideText {

/// `text` as a tooltip shows it as typed: text that looks like markup comes escaped.
QString toolTip(const QString &text);
/// `widget`'s tooltip set to `text`, shown as typed.
void setToolTip(QWidget *widget, const QString &text);
/// `label` shows markup the app writes itself; whoever writes it escapes the outside text in it
/// (QString::toHtmlEscaped).
void useAppMarkup(QLabel *label);

} // namespace OutsideText
