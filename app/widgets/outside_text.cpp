#include "widgets/outside_text.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTextDocument>
#include <QWidget>

namespace {

// Set on a label whose text is the app's own markup.
constexpr const char *appMarkupLabel = "zorvikAppMarkup";

const QString escapedOpening = QStringLiteral("<p style=\"white-space:pre-wrap\">");
const QString escapedClosing = QStringLiteral("</p>");

/// Whether `text` is what toolTip() makes: the paragraph around text without a single tag.
bool escapedAlready(const QString &text)
{
    if (!text.startsWith(escapedOpening) || !text.endsWith(escapedClosing))
        return false;
    const QStringView inner
        = QStringView(text).mid(escapedOpening.size(), text.size() - escapedOpening.size() - escapedClosing.size());
    return !inner.contains(QLatin1Char('<')) && !inner.contains(QLatin1Char('>'));
}

class PlainTextGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Polish && type != QEvent::ToolTipChange)
            return false;
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (type == QEvent::Polish)
            makePlain(qobject_cast<QLabel *>(widget));
        else
            escapeToolTip(widget);
        return false;
    }

private:
    static void makePlain(QLabel *label)
    {
        // Qt's own tooltip label shows the escaped tooltips, which are markup.
        if (!label || label->property(appMarkupLabel).toBool() || label->inherits("QTipLabel"))
            return;
        if (label->textFormat() != Qt::PlainText)
            label->setTextFormat(Qt::PlainText);
    }

    static void escapeToolTip(QWidget *widget)
    {
        const QString tip = widget->toolTip();
        const QString shown = OutsideText::toolTip(tip);
        // Setting it again sends the change once more, which finds it escaped.
        if (shown != tip)
            widget->setToolTip(shown);
    }
};

} // namespace

void OutsideText::install()
{
    static QPointer<PlainTextGuard> guard;
    if (guard || !qApp)
        return;
    guard = new PlainTextGuard(qApp);
    qApp->installEventFilter(guard);
}

QString OutsideText::toolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text) || escapedAlready(text))
        return text;
    // Escaped inside a paragraph that keeps the line breaks: the tooltip reads as typed.
    return escapedOpening + text.toHtmlEscaped() + escapedClosing;
}

void OutsideText::setToolTip(QWidget *widget, const QString &text)
{
    widget->setToolTip(toolTip(text));
}

void OutsideText::useAppMarkup(QLabel *label)
{
    label->setProperty(appMarkupLabel, true);
    label->setTextFormat(Qt::RichText);
}
