#pragma once

// What a page shows of the theme, to compare a page switched to a theme with one opened in it.

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace themelook {

/// What a visible widget shows of the theme: its text and background colours and its style sheet.
struct WidgetLook {
    QString text;
    QRgb ink = 0;
    QRgb fill = 0;
    bool fills = false;
    bool showsText = false;
    QString sheet;
};

/// A page's look: each visible widget by its place in the tree, and the page's picture.
struct PageLook {
    QMap<QString, WidgetLook> widgets;
    QImage picture;
};

inline QString shownText(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (const auto *field = qobject_cast<const QLineEdit *>(w))
        return field->text() + field->placeholderText();
    if (const auto *edit = qobject_cast<const QTextEdit *>(w))
        return edit->toPlainText();
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(w))
        return edit->toPlainText();
    return {};
}

/// "Class#name[n]/..." from the page down to `w`, n counting earlier siblings of the same class.
inline QString placeOf(const QWidget *w, const QWidget *page)
{
    QStringList steps;
    for (const QWidget *at = w; at && at != page; at = at->parentWidget()) {
        int index = 0;
        if (const QObject *parent = at->parent())
            for (const QObject *sibling : parent->children()) {
                if (sibling == at)
                    break;
                if (sibling->metaObject() == at->metaObject())
                    ++index;
            }
        steps.prepend(
            QStringLiteral("%1#%2[%3]").arg(QLatin1String(at->metaObject()->className()), at->objectName()).arg(index));
    }
    return steps.join(QLatin1Char('/'));
}

inline PageLook lookOf(QWidget *page)
{
    PageLook look;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(page) || w->width() <= 0 || w->height() <= 0)
            continue;
        WidgetLook one;
        one.text = shownText(w);
        one.showsText = qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
            || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w);
        one.ink = w->palette().color(w->foregroundRole()).rgba();
        one.fills = w->autoFillBackground();
        one.fill = w->palette().color(w->backgroundRole()).rgba();
        one.sheet = w->styleSheet();
        look.widgets.insert(placeOf(w, page), one);
    }
    look.picture = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return look;
}

/// Share of pixels of two same-sized pictures that differ clearly (a text or fill of another colour).
inline double differingShare(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    qint64 differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::max({ std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                std::abs(qBlue(pa[x]) - qBlue(pb[x])) });
            if (d > 60)
                ++differ;
        }
    }
    return double(differ) / (double(a.width()) * a.height());
}

/// `sheet` with every colour written one way ("#AARRGGBB"), so two sheets that draw alike read
/// alike however their colours were spelled.
inline QString canonicalSheet(const QString &sheet)
{
    static const QRegularExpression colour(
        QStringLiteral(R"(#[0-9A-Fa-f]{8}\b|#[0-9A-Fa-f]{6}\b|#[0-9A-Fa-f]{3}\b|rgba?\(\s*[^)]*\))"));
    QString out;
    qsizetype from = 0;
    for (auto it = colour.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString literal = m.captured(0);
        QColor c;
        if (literal.startsWith(QLatin1Char('#'))) {
            c = QColor::fromString(literal);
        } else {
            const QStringList parts
                = literal.mid(literal.indexOf(QLatin1Char('(')) + 1).chopped(1).split(QLatin1Char(','));
            if (parts.size() >= 3) {
                const QString a = parts.size() > 3 ? parts[3].trimmed() : QStringLiteral("255");
                const int alpha = a.contains(QLatin1Char('.')) ? qRound(a.toDouble() * 255) : a.toInt();
                c = QColor(parts[0].trimmed().toInt(), parts[1].trimmed().toInt(), parts[2].trimmed().toInt(), alpha);
            }
        }
        if (!c.isValid())
            continue;
        out += QStringView(sheet).mid(from, m.capturedStart(0) - from);
        out += c.name(QColor::HexArgb);
        from = m.capturedEnd(0);
    }
    out += QStringView(sheet).mid(from);
    return out;
}

inline QString hex(QRgb c)
{
    return QColor::fromRgba(c).name(QColor::HexArgb);
}

/// Widgets whose colours differ between a page switched to a theme and one opened in it. A widget
/// whose text changed in between (a clock, a loaded list) is compared by its colours only when
/// its text is the same.
inline QStringList colourDifferences(const PageLook &switched, const PageLook &fresh)
{
    QStringList out;
    for (auto it = fresh.widgets.cbegin(); it != fresh.widgets.cend(); ++it) {
        const auto other = switched.widgets.constFind(it.key());
        if (other == switched.widgets.cend() || other->text != it->text)
            continue;
        if (it->showsText && other->ink != it->ink)
            out << QStringLiteral("%1 \"%2\": text %3, opened fresh %4")
                       .arg(it.key(), it->text.left(30), hex(other->ink), hex(it->ink));
        if ((other->fills || it->fills) && other->fill != it->fill)
            out << QStringLiteral("%1: fill %2, opened fresh %3").arg(it.key(), hex(other->fill), hex(it->fill));
        if (canonicalSheet(other->sheet) != canonicalSheet(it->sheet))
            out << QStringLiteral("%1: style sheet \"%2\", opened fresh \"%3\"")
                       .arg(it.key(), other->sheet.left(80), it->sheet.left(80));
    }
    return out;
}

// A share of clearly different pixels above this is a page that kept colours of the other
// theme; below it, what moves by itself (a caret, a spinner) between two openings.
constexpr double kPictureTolerance = 0.004;

} // namespace themelook
