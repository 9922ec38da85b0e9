#include "widgets/outside_text.h"

#include <QLabel>
#include <QTextDocument>
#include <QWidget>

QString OutsideText::toolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // Escaped inside a paragraph that keeps the line breaks: the tooltip reads as typed.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void OutsideText::setToolTip(QWidget *widget, const QString &text)
{
    widget->setToolTip(toolTip(text));
}

void OutsideText::useAppMarkup(QLabel *label)
{
    label->setTextFormat(Qt::RichText);
}
