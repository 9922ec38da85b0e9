#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

class QPainter;
class QRectF;
class QWidget;

/// Text that a widget paints itself, drawn through one place so that where it went is known: the
/// layout checks see painted texts as they see labels'. While nobody records, drawing costs what
/// QPainter::drawText costs.
class TextPaint {
public:
    /// One text as painted: the widget painted on, the box it was given (the widget's
    /// coordinates), the size the text needs there, whether it was cut with "…" on purpose, and
    /// the font's pixel size and the lines the text takes. A run of artwork (an icon) has no text: only where it went.
    struct Run {
        QPointer<const QWidget> widget;
        QString text;
        QRect box;
        QSize needed;
        int flags = 0;
        bool elided = false;
        int pixelSize = 0;
        int lines = 1;
        bool artwork = false;
    };

    /// Draws `text` with the painter's font in `box` (`flags` as QPainter::drawText's, with
    /// Qt::TextWordWrap for wrapped text).
    static void draw(QPainter &painter, const QRectF &box, int flags, const QString &text);
    /// Draws `text` on one line in `box`, cut with "…" where it is longer: for texts of any length
    /// (titles of books, user names), never for the app's own short labels.
    static void drawElided(
        QPainter &painter, const QRectF &box, int flags, const QString &text, Qt::TextElideMode mode = Qt::ElideRight);

    /// Notes artwork painted in `box` (an icon), so that the layout checks see text run under it.
    static void noteArtwork(const QPainter &painter, const QRectF &box);

    /// The height of `lines` lines of the painter's font (what a box of text needs at the scale).
    static int lineHeight(const QPainter &painter, int lines = 1);

    /// Keeps every run drawn from now on until `takeRecorded`.
    static void startRecording();
    /// The runs drawn since `startRecording`; recording stops.
    static QList<Run> takeRecorded();
    /// Whether runs are being kept. What a widget keeps painted off screen (a cached layer) is
    /// painted onto the widget meanwhile, so that its texts are seen.
    static bool isRecording();
};

/// Lines of painted text one under another, each as high as its font needs at the text scale: a
/// title over its subtitle keeps apart at every step. Each line is cut with "…" at the width.
class TextStack {
public:
    void add(const QString &text, const QFont &font, const QColor &colour);
    /// Room between two lines.
    void setGap(int gap) { m_gap = gap; }
    /// The height of all lines and the gaps between them.
    int height() const;
    /// Paints the lines from `topLeft` down, each `width` wide and aligned by `alignment`.
    void paint(QPainter &painter, QPointF topLeft, qreal width, Qt::Alignment alignment = Qt::AlignLeft) const;

private:
    struct Line {
        QString text;
        QFont font;
        QColor colour;
    };
    QList<Line> m_lines;
    int m_gap = 2;
};
