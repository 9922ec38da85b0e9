/*
 * Declares the painted controls that the quest pages are put together from. They know nothing of
 * levels or the controller: the caller passes in values and colours, the widget keeps them as
 * members, and its paintEvent reads them. Colours are stored as given, so a theme change does not
 * alter them by itself.
 */
#pragma once

#include "design/icon_name.h"

#include <QAbstractButton>
#include <QColor>
#include <QLinearGradient>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

/// A rounded linear bar without caption.
class QuestProgressBar : public QWidget {
    Q_OBJECT
public:
    // There is no setter, so new progress needs a new bar.
    QuestProgressBar(double value, QColor colour, int height, QWidget *parent = nullptr);
    double value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Held within 0..1 by the constructor.
    double m_value;
    QColor m_colour;
};

/// A rounded box: a fill (or a top-left to bottom-right gradient), an optional border.
class QuestBox : public QWidget {
    Q_OBJECT
public:
    // The default `border` is an invalid colour, which means no border line and no inset.
    QuestBox(QColor fill, QColor border = {}, qreal radius = 16, int borderWidth = 1, QWidget *parent = nullptr);
    void setGradient(QColor from, QColor to);
    // Does not ask for a repaint, unlike setGradient, so set the bar before the box is first
    // painted.
    void setLeftBar(QColor colour, int width) { m_barColour = colour, m_barWidth = width; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    QColor m_border;
    // Once set, it replaces m_fill for good; there is no call to clear it.
    std::optional<std::pair<QColor, QColor>> m_gradient;
    qreal m_radius;
    int m_borderWidth;
    QColor m_barColour;
    int m_barWidth = 0;
};

/// A disc with a number or an icon in it.
class QuestCircle : public QWidget {
    Q_OBJECT
public:
    QuestCircle(int diameter, QColor fill, QWidget *parent = nullptr);
    void setNumber(int number, QColor colour);
    void setIcon(IconName icon, QColor colour, double share = 0.6);
    void setBorder(QColor colour, int width) { m_border = colour, m_borderWidth = width; }
    QString text() const { return m_text; }
    IconName icon() const { return m_icon; }
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    // At most one of m_text and m_icon is set, as setNumber and setIcon clear the other. With
    // neither, the disc stays empty.
    QString m_text;
    IconName m_icon;
    QColor m_content;
    double m_share = 0.6;
    QColor m_border;
    // Zero means no outline.
    int m_borderWidth = 0;
};

/// The level pages' buttons: filled, outlined or text, with an optional icon before or after the label.
class QuestButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style { filled, outlined, text };
    QuestButton(const QString &label, Style style, QColor colour, QWidget *parent = nullptr);
    // An icon widens sizeHint() by 26 px, so set it before the button goes into a layout.
    void setLeadingIcon(IconName icon) { m_leading = icon; }
    void setTrailingIcon(IconName icon) { m_trailing = icon; }
    IconName trailingIcon() const { return m_trailing; }
    IconName leadingIcon() const { return m_leading; }
    Style buttonStyle() const { return m_style; }
    QColor colour() const { return m_colour; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Style m_style;
    QColor m_colour;
    // A null icon takes no room and is not painted.
    IconName m_leading;
    IconName m_trailing;
};

/// A word-wrapped plain-text label.
QLabel *questLabel(const QString &text, int pixelSize, int weight, const QColor &colour, QWidget *parent = nullptr);
