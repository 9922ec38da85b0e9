#include "text_fit.h"

#include "design/text_paint.h"
#include "widgets/elided_text.h"
#include "widgets/glyph_icon.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSet>
#include <QStyle>
#include <QTextDocument>

#include <algorithm>
#include <climits>

namespace testsupport {

namespace {

// A needed size may exceed its box by this much (rounding of fractional font metrics).
constexpr int kSlack = 1;
// Two texts overlap when they share at least this many pixels both ways.
constexpr int kOverlap = 3;

/// An icon of the icon fonts: every character in a private use area.
bool isIconGlyph(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c.isSpace() || c.isSurrogate() || (u >= 0xE000 && u <= 0xF8FF))
            continue;
        return false;
    }
    return true;
}

QString describe(const QWidget *widget, const QString &text)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    QString shown = text.simplified();
    if (shown.size() > 40)
        shown = shown.left(40) + QStringLiteral("...");
    return QStringLiteral("%1 \"%2\"").arg(name, shown);
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

/// A short label of one word: a few characters and no space, which no reader expects broken over lines.
bool isShortWord(const QString &text)
{
    constexpr int kShortLabel = 6;
    const QString word = text.trimmed();
    if (word.isEmpty() || word.size() > kShortLabel)
        return false;
    return std::none_of(word.begin(), word.end(), [](QChar c) { return c.isSpace(); });
}

QString brokenWord(int lines)
{
    return QStringLiteral("a short word broken over %1 lines").arg(lines);
}

bool isScrollViewport(const QWidget *widget)
{
    auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
    return area && area->viewport() == widget;
}

/// The box a label draws its text in, in its own coordinates, and whether its text needs more
/// room than the label has.
QRect labelTextBox(const QLabel *label, QString *cut)
{
    QRect contents = label->contentsRect();
    const int margin = label->margin();
    contents.adjust(margin, margin, -margin, -margin);
    const Qt::Alignment alignment = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    const bool rich = label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    QSize needed;
    QRect box;
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setHtml(label->text());
        document.setDocumentMargin(0);
        if (label->wordWrap())
            document.setTextWidth(contents.width());
        needed = document.size().toSize();
        if (label->wordWrap())
            needed.setWidth(qMin(needed.width(), int(document.idealWidth() + 0.999)));
        box = QStyle::alignedRect(label->layoutDirection(), alignment, needed.boundedTo(contents.size()), contents);
    } else {
        const QFontMetrics metrics(label->font());
        const int flags = int(alignment) | Qt::TextExpandTabs | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect room
            = label->wordWrap() ? QRect(contents.left(), contents.top(), contents.width(), INT_MAX / 4) : contents;
        const QRect used = metrics.boundingRect(room, flags, label->text());
        needed = used.size();
        const int lines = qRound(qreal(needed.height()) / qMax(1, metrics.lineSpacing()));
        if (label->wordWrap() && lines > 1 && isShortWord(label->text()))
            *cut = brokenWord(lines);
        box = QStyle::alignedRect(label->layoutDirection(), alignment, needed.boundedTo(contents.size()), contents);
    }
    if (cut->isEmpty() && (needed.width() > contents.width() + kSlack || needed.height() > contents.height() + kSlack))
        *cut = QStringLiteral("needs %1x%2, has %3x%4")
                   .arg(needed.width())
                   .arg(needed.height())
                   .arg(contents.width())
                   .arg(contents.height());
    return box;
}

QRect elidedTextBox(const ElidedText *text, QString *cut)
{
    const int needed = text->heightForWidth(text->width());
    if (needed > text->height() + kSlack)
        *cut = QStringLiteral("needs %1 px high at its line limit, has %2").arg(needed).arg(text->height());
    return QRect(0, 0, text->width(), qMin(needed, text->height()));
}

/// Adds a text drawn in `box` of `widget` to `texts` when any of it shows, and its faults: `cut`,
/// and a widget around it (or the widget itself) that cuts it short of a scroll area's edge.
void addShown(const QWidget *root, const QWidget *widget, const QString &text, const QRect &box, const QString &cut,
    int pixelSize, QList<ShownText> &texts, QStringList *faults, bool artwork = false)
{
    // Walk out to `root`: a widget around the text cuts it. A scroll area's viewport ends the walk:
    // what lies beyond it is reached by scrolling.
    const QRect inRoot(widget->mapTo(root, box.topLeft()), box.size());
    QRect visible = inRoot;
    QString cutBy;
    const QWidget *scroller = nullptr;
    for (const QWidget *outer = widget; outer; outer = outer->parentWidget()) {
        if (isScrollViewport(outer)) {
            scroller = outer;
            break;
        }
        const QRect outerRect(outer->mapTo(root, QPoint(0, 0)), outer->size());
        const QRect left = visible & outerRect;
        if (cutBy.isEmpty() && left != visible && !left.isEmpty())
            cutBy = (outer == widget ? QStringLiteral("its own widget") : describe(outer, QString()))
                + QStringLiteral(" ") + rectText(outerRect);
        visible = left;
        if (outer == root)
            break;
    }
    if (visible.isEmpty())
        return; // hidden: outside what holds it
    if (faults && !artwork) {
        if (!cut.isEmpty())
            faults->append(describe(widget, text) + QStringLiteral(" is cut: ") + cut);
        if (!cutBy.isEmpty())
            faults->append(describe(widget, text) + QStringLiteral(" ") + rectText(inRoot)
                + QStringLiteral(" is cut by ") + cutBy);
    }
    texts.append({ widget, text, inRoot, visible, scroller, pixelSize, artwork });
}

} // namespace

QList<ShownText> shownTexts(QWidget *root, QStringList *faults)
{
    QList<ShownText> texts;
    // Painted texts: what the widgets under `root` draw through TextPaint when painted once.
    TextPaint::startRecording();
    (void)root->grab();
    // A grab paints only what shows: the content of scroll areas is painted whole on its own.
    for (QScrollArea *area : root->findChildren<QScrollArea *>()) {
        if (area->widget() && area->isVisibleTo(root))
            (void)area->widget()->grab();
    }
    const QList<TextPaint::Run> runs = TextPaint::takeRecorded();
    QSet<QPair<const QWidget *, QString>> seen;
    for (const TextPaint::Run &run : runs) {
        const QWidget *widget = run.widget.data();
        // The kit's elided text is checked as a widget of its own below.
        if (!widget || (widget != root && !root->isAncestorOf(widget)) || !widget->isVisibleTo(root)
            || (!run.artwork && run.text.trimmed().isEmpty()) || run.box.isEmpty()
            || qobject_cast<const ElidedText *>(widget))
            continue;
        const QString key = run.text + QLatin1Char('@') + rectText(run.box);
        if (seen.contains({ widget, key }))
            continue; // painted twice in the grab
        seen.insert({ widget, key });
        // QPainter does not clip to the box it is given: a text larger than its box runs out of
        // it, which shows unless it leaves the widget or runs into another text.
        const QRect drawn = QStyle::alignedRect(Qt::LeftToRight,
            Qt::Alignment(run.flags & int(Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)), run.needed, run.box);
        if (run.artwork) {
            addShown(root, widget, {}, run.box, {}, 0, texts, faults, true);
            continue;
        }
        QString cut;
        if ((run.flags & Qt::TextWordWrap) && run.lines > 1 && isShortWord(run.text))
            cut = brokenWord(run.lines);
        addShown(root, widget, run.text, drawn, cut, run.pixelSize, texts, faults);
    }

    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (const QWidget *widget : widgets) {
        if (!widget->isVisibleTo(root) || widget->width() <= 0 || widget->height() <= 0)
            continue;
        QString text;
        QString cut;
        QRect box;
        const int pixelSize = QFontInfo(widget->font()).pixelSize();
        if (auto *label = qobject_cast<const QLabel *>(widget)) {
            text = label->text();
            if (text.trimmed().isEmpty() || isIconGlyph(text))
                continue;
            box = labelTextBox(label, &cut);
        } else if (auto *elided = qobject_cast<const ElidedText *>(widget)) {
            text = elided->text();
            if (text.trimmed().isEmpty())
                continue;
            box = elidedTextBox(elided, &cut);
        } else {
            continue;
        }
        if (box.isEmpty())
            continue;

        addShown(root, widget, text, box, cut, pixelSize, texts, faults);
    }
    return texts;
}

QStringList textFitFaults(QWidget *root)
{
    QStringList faults;
    // A tile that holds one icon between even margins stays square beside a text grown with the step.
    for (const QWidget *tile : root->findChildren<QWidget *>()) {
        const QList<QWidget *> inside = tile->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        if (inside.size() != 1 || !qobject_cast<const GlyphIcon *>(inside.first()) || !tile->layout()
            || !tile->isVisibleTo(root))
            continue;
        const QMargins m = tile->layout()->contentsMargins();
        if (m.left() != m.top() || m.left() != m.right() || m.left() != m.bottom() || m.left() == 0)
            continue;
        if (qAbs(tile->width() - tile->height()) > 2)
            faults.append(describe(tile, QStringLiteral("(icon tile)")) + QStringLiteral(" is %1x%2, not square")
                              .arg(tile->width())
                              .arg(tile->height()));
    }
    const QList<ShownText> texts = shownTexts(root, &faults);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        for (qsizetype j = i + 1; j < texts.size(); ++j) {
            const ShownText &a = texts[i];
            const ShownText &b = texts[j];
            // Artwork counts only against what its own widget paints: a label laid over a painted
            // widget is placed by a layout, a text painted under an icon is not.
            if (a.artwork && b.artwork)
                continue;
            if ((a.artwork || b.artwork) && a.widget != b.widget)
                continue;
            // A label inside a painted widget is drawn over it on purpose; two texts of one widget
            // (a painted title and subtitle) are not.
            const bool nested
                = a.widget != b.widget && (a.widget->isAncestorOf(b.widget) || b.widget->isAncestorOf(a.widget));
            if (nested || a.scroller != b.scroller)
                continue;
            const QRect shared = a.visible & b.visible;
            if (shared.width() >= kOverlap && shared.height() >= kOverlap)
                faults.append(describe(a.widget, a.artwork ? QStringLiteral("(icon)") : a.text) + QStringLiteral(" ")
                    + rectText(a.visible) + QStringLiteral(" overlaps ")
                    + describe(b.widget, b.artwork ? QStringLiteral("(icon)") : b.text) + QStringLiteral(" ")
                    + rectText(b.visible));
        }
    }
    return faults;
}

QHash<QString, QList<int>> textSizes(QWidget *root)
{
    QHash<QString, QList<int>> sizes;
    QSet<const QWidget *> measured;
    for (const ShownText &shown : shownTexts(root)) {
        // A letter painted inside artwork (an avatar's initial, a count on a badge) keeps to the
        // artwork's size, not the text's.
        measured.insert(shown.widget);
        const bool painted = !qobject_cast<const QLabel *>(shown.widget) && !qobject_cast<const ElidedText *>(shown.widget);
        if (painted && shown.text.trimmed().size() == 1)
            continue;
        if (!shown.artwork && shown.pixelSize > 0)
            sizes[describe(shown.widget, shown.text)].append(shown.pixelSize);
    }
    // What the style draws of text fields and buttons in their own font: the typed text, or the
    // hint while a field is empty, and a button's label.
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        if (measured.contains(widget) || !widget->isVisibleTo(root) || widget->width() <= 0 || widget->height() <= 0)
            continue;
        QString text;
        if (auto *field = qobject_cast<const QLineEdit *>(widget))
            text = field->text().isEmpty() ? field->placeholderText() : field->text();
        else if (auto *area = qobject_cast<const QPlainTextEdit *>(widget))
            text = area->toPlainText().isEmpty() ? area->placeholderText() : area->toPlainText().section(QLatin1Char('\n'), 0, 0);
        else if (auto *button = qobject_cast<const QAbstractButton *>(widget))
            text = button->text();
        if (text.trimmed().isEmpty() || isIconGlyph(text))
            continue;
        sizes[describe(widget, text)].append(QFontInfo(widget->font()).pixelSize());
    }
    return sizes;
}

QStringList textScaleFaults(
    const QHash<QString, QList<int>> &before, const QHash<QString, QList<int>> &after, qreal ratio)
{
    QStringList faults;
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (!before.contains(it.key()))
            continue;
        QList<int> was = before.value(it.key());
        QList<int> now = it.value();
        std::sort(was.begin(), was.end());
        std::sort(now.begin(), now.end());
        for (qsizetype i = 0; i < qMin(was.size(), now.size()); ++i) {
            const qreal expected = was[i] * ratio;
            // Each size is rounded to whole pixels from its own base.
            if (qAbs(now[i] - expected) > 1 + expected * 0.05) {
                faults.append(QStringLiteral("%1 is %2 px, should be about %3 px").arg(it.key()).arg(now[i]).arg(qRound(expected)));
                break;
            }
        }
    }
    faults.sort();
    return faults;
}

} // namespace testsupport
