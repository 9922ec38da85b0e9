#include "design/scaled_css.h"

#include "design/app_font.h"
#include "design/theme_watch.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QWidget>

#include <cmath>

namespace {

// The text as code wrote it, and the text shown for it at the scale in use: a text that is not
// the shown one was written again and is read afresh.
constexpr const char *kSheetSource = "_scaledCssSheetSource";
constexpr const char *kSheetShown = "_scaledCssSheetShown";
constexpr const char *kMarkupSource = "_scaledCssMarkupSource";
constexpr const char *kMarkupShown = "_scaledCssMarkupShown";

// Whether `w` shows its sheet as this watch scaled it from the sheet code wrote.
bool showsScaledSource(const QWidget *w)
{
    return w->property(kSheetSource).isValid() && w->styleSheet() == w->property(kSheetShown).toString();
}

bool mentionsPixelFont(const QString &text)
{
    return text.contains(QLatin1String("font")) && text.contains(QLatin1String("px"));
}

QString scaledNow(const QString &text)
{
    return ScaledCss::scaled(text, AppFont::scale());
}

/// Shows `shown` for `source` through `set`, remembering both under the two property names.
template <typename Set>
void show(QWidget *w, const char *sourceKey, const char *shownKey, const QString &source, Set set)
{
    const QString shown = scaledNow(source);
    w->setProperty(sourceKey, source);
    w->setProperty(shownKey, shown);
    set(shown);
}

void scaleSheet(QWidget *w)
{
    const QString sheet = w->styleSheet();
    if (sheet == w->property(kSheetShown).toString() || !mentionsPixelFont(sheet))
        return;
    show(w, kSheetSource, kSheetShown, sheet, [w, &sheet](const QString &shown) {
        if (shown != sheet)
            w->setStyleSheet(shown);
    });
}

bool (*g_isAppMarkup)(const QLabel *) = nullptr;

bool readsMarkup(const QLabel *label)
{
    // The format first: it is all that a plain label costs on every paint.
    return label->textFormat() != Qt::PlainText && (!g_isAppMarkup || g_isAppMarkup(label));
}

void scaleMarkup(QLabel *label)
{
    if (!readsMarkup(label))
        return;
    const QString text = label->text();
    if (text == label->property(kMarkupShown).toString() || !mentionsPixelFont(text) || !Qt::mightBeRichText(text))
        return;
    show(label, kMarkupSource, kMarkupShown, text, [label, &text](const QString &shown) {
        if (shown != text)
            label->setText(shown);
    });
}

void scaleMarkupOf(QObject *object)
{
    if (auto *label = qobject_cast<QLabel *>(object))
        scaleMarkup(label);
}

/// Every widget whose sheet or markup this watch scaled, shown at the scale now in use.
void rescaleAll()
{
    for (QWidget *w : QApplication::allWidgets()) {
        if (showsScaledSource(w))
            show(w, kSheetSource, kSheetShown, w->property(kSheetSource).toString(),
                [w](const QString &shown) { w->setStyleSheet(shown); });
        else
            scaleSheet(w);
        auto *label = qobject_cast<QLabel *>(w);
        if (!label)
            continue;
        const QVariant markup = label->property(kMarkupSource);
        if (markup.isValid() && readsMarkup(label) && label->text() == label->property(kMarkupShown).toString())
            show(label, kMarkupSource, kMarkupShown, markup.toString(), [label](const QString &shown) {
                label->setText(shown);
                label->updateGeometry();
            });
        else
            scaleMarkup(label);
    }
}

class Watch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        switch (event->type()) {
        case QEvent::Polish:
            scaleSheet(static_cast<QWidget *>(watched));
            scaleMarkupOf(watched);
            break;
        case QEvent::StyleChange:
            scaleSheet(static_cast<QWidget *>(watched));
            break;
        case QEvent::LayoutRequest:
            // Markup set on a shown label asks its parent for room first: scaled before the
            // layout measures it, so the label is never laid out at the unscaled size.
            for (QObject *child : watched->children())
                scaleMarkupOf(child);
            break;
        case QEvent::Paint:
            // A label with no layout to ask, scaled before it paints.
            scaleMarkupOf(watched);
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

QString ScaledCss::scaled(const QString &css, qreal scale)
{
    // "font-size: 15px" and the size in the shorthand "font: bold 15px …"; other pixel lengths
    // (radii, paddings) are the layout's and stay.
    static const QRegularExpression size(QStringLiteral(R"((\bfont(?:-size)?\s*:[^;}"]*?)(\d+(?:\.\d+)?)px)"),
        QRegularExpression::CaseInsensitiveOption);
    if (qFuzzyCompare(scale, 1.0) || !mentionsPixelFont(css))
        return css;
    QString out;
    qsizetype from = 0;
    for (auto it = size.globalMatch(css); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qreal px = m.captured(2).toDouble();
        out += QStringView(css).mid(from, m.capturedStart(2) - from);
        out += QString::number(std::max(1L, std::lround(px * scale)));
        from = m.capturedEnd(2);
    }
    out += QStringView(css).mid(from);
    return out;
}

QString ScaledCss::writtenSheet(const QWidget *w)
{
    return showsScaledSource(w) ? w->property(kSheetSource).toString() : w->styleSheet();
}

void ScaledCss::rewrite(QWidget *w, const std::function<QString(const QString &)> &edit)
{
    const QString sheet = writtenSheet(w);
    const QString edited = edit(sheet);
    if (edited == sheet)
        return;
    if (showsScaledSource(w))
        show(w, kSheetSource, kSheetShown, edited, [w](const QString &shown) { w->setStyleSheet(shown); });
    else
        w->setStyleSheet(edited);
}

void ScaledCss::install()
{
    static QObject *watch = nullptr;
    if (watch || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    watch = new Watch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
    QObject::connect(watch, &QObject::destroyed, [] { watch = nullptr; });
    ThemeWatch::onTextScaleChanged(watch, [] { rescaleAll(); });
}

void ScaledCss::readMarkupOnlyOf(bool (*isAppMarkup)(const QLabel *))
{
    g_isAppMarkup = isAppMarkup;
}
