#include "widgets/outside_text.h"

#include "design/scaled_css.h"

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
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::Paint:
            // A label switched back to markup after its polish is caught before it paints.
            if (watched->isWidgetType())
                makePlain(qobject_cast<QLabel *>(watched));
            break;
        case QEvent::LayoutRequest:
            // A label's new text or format asks its parent for room before it paints: read it
            // plain before the layout measures (and loads) its markup.
            if (watched->isWidgetType())
                for (QObject *child : watched->children())
                    makePlain(qobject_cast<QLabel *>(child));
            break;
        case QEvent::ToolTipChange:
            if (watched->isWidgetType())
                escapeToolTip(static_cast<QWidget *>(watched));
            break;
        default:
            break;
        }
        return false;
    }

private:
    static void makePlain(QLabel *label)
    {
        // The format first: it is all that most labels cost on every paint.
        if (!label || label->textFormat() == Qt::PlainText)
            return;
        // Qt's own tooltip label shows the escaped tooltips, which are markup.
        if (label->property(appMarkupLabel).toBool() || label->inherits("QTipLabel"))
            return;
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
    ScaledCss::readMarkupOnlyOf([](const QLabel *label) { return label->property(appMarkupLabel).toBool(); });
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
