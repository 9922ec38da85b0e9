#pragma once

#include "design/icon_name.h"
#include "design/theme_watch.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QLabel;

/// Pieces the word-form screens share: text labels, icon tiles and the two card frames.
class MorphologyCardParts {
public:
    /// A plain-text label: words and forms come from the servers.
    static QLabel *label(
        const QString &text, qreal pixelSize, int weight, const QColor &colour, bool selectable = false);
    /// The same in the theme's `token` colour, laid again on every switch.
    static QLabel *label(
        const QString &text, qreal pixelSize, int weight, ThemeWatch::TokenColour token, bool selectable = false);
    /// An icon on a small rounded tile of its colour.
    static QWidget *iconTile(IconName icon, const QColor &colour, int side = 40);
    /// A frosted card around `inner` (on the page background), optionally tinted.
    static QWidget *frostedCard(QWidget *inner, const QColor &tint = QColor());
    /// A solid card of the theme's card colour around `inner`.
    static QWidget *solidCard(QWidget *inner);
    /// A rounded box tinted with `colour` around `inner`.
    static QWidget *tintedBox(QWidget *inner, const QColor &colour);
    /// Removes and deletes every item of `slot`, widgets included.
    static void clearSlot(QBoxLayout *slot);
};

/// A card surface painted under its child: fill, hairline border, rounded corners.
class MorphologyCardFrame : public QWidget {
    Q_OBJECT
public:
    enum class Kind { solid, tinted };
    MorphologyCardFrame(QWidget *inner, Kind kind, QColor colour = QColor(), int radius = 20, int padding = 16);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
    QColor m_colour;
    int m_radius;
};
