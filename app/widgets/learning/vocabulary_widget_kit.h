#pragma once

#include "design/icon_name.h"
#include "design/theme_watch.h"

#include <QBrush>
#include <QColor>
#include <QLabel>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLayout;
class QVBoxLayout;

/// A rounded, optionally tappable box the wordbooks tab builds its cards, chips and buttons from:
/// a flat fill or a left-to-right gradient, an optional border, and a tap action.
class VocabularyPanel : public QWidget {
    Q_OBJECT
public:
    explicit VocabularyPanel(QWidget *parent = nullptr);

    void setFill(const QColor &colour);
    /// A fill of the theme's `token` (`DesignTokens::cardColor` say), laid again on every switch.
    void setFill(ThemeWatch::TokenColour token);
    /// A gradient through `colours` (two or more), from `start` to `end` in fractions of the box.
    void setGradient(QList<QColor> colours, QPointF start = { 0, 0 }, QPointF end = { 1, 0 });
    void setBorder(const QColor &colour, qreal width = 1);
    /// A border of the theme's `token`, laid again on every switch.
    void setBorder(ThemeWatch::TokenColour token, qreal width = 1);
    void setRadius(qreal radius);
    void setOnTap(std::function<void()> onTap);
    bool isTappable() const { return bool(m_onTap); }
    /// Runs the tap action (as a click would).
    void tap();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor m_fill;
    QList<QColor> m_gradient;
    QPointF m_start, m_end;
    std::optional<QColor> m_border;
    ThemeWatch::TokenColour m_fillToken;
    ThemeWatch::TokenColour m_borderToken;
    qreal m_borderWidth = 1;
    qreal m_radius = 12;
    std::function<void()> m_onTap;
};

/// A plain-text label in the app font at `pixelSize` (scaled) in `colour`; a caller that writes
/// markup itself asks for Qt::RichText.
QLabel *vocabularyLabel(
    const QString &text, qreal pixelSize, QColor colour, int weight = QFont::Normal, QWidget *parent = nullptr);
void setVocabularyLabelColour(QLabel *label, const QColor &colour);

/// Empties `layout` before it is filled again, nested layouts included: the old views leave the
/// screen at once and are deleted later.
void clearVocabularyLayout(QLayout *layout);

/// A label of at most `lines` lines that ends in an ellipsis when its text is longer: QLabel
/// wraps or clips, it never adds the ellipsis itself. The full text is its tool tip.
class VocabularyElidedLabel : public QLabel {
    Q_OBJECT
public:
    VocabularyElidedLabel(QString text, int lines, QWidget *parent = nullptr);
    QString fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();
    QString m_full;
    int m_lines;
};
QLabel *vocabularyElidedLabel(
    const QString &text, int lines, qreal pixelSize, QColor colour, int weight = QFont::Normal);
/// `colour` at `alpha` (0..1).
QColor vocabularyAlpha(QColor colour, qreal alpha);
/// A `side`-pixel square panel with `icon` in its centre; the caller gives it its fill and radius.
VocabularyPanel *vocabularyIconTile(int side, QWidget *icon);
/// Gives `card` the look of a card of the wordbook list and returns its column.
QVBoxLayout *vocabularyCardColumn(VocabularyPanel *card);
