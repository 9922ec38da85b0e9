#pragma once

#include "design/icon_name.h"
#include "modules/custom_wordbook/custom_wordbook.h"

#include <QColor>
#include <QWidget>

#include <functional>

/// A painted book: a diagonal gradient of one colour, spine and edge strips, an icon plate and
/// the short title under it. Both the plan cards and the custom-wordbook tiles are drawn by it.
class VocabularyCoverTile : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QSize size{ 80, 100 };
        qreal radius = 6;
        qreal spine = 4, topStrip = 3, bottomStrip = 2;
        int plate = 32;
        bool roundPlate = false;
        qreal iconSize = 20;
        qreal titleSize = 9;
        int titleGap = 4;

        /// The same look with every measure times `factor`.
        Look scaled(qreal factor) const;
    };
    VocabularyCoverTile(const Look &look, QColor colour, IconName icon, QString shortTitle, QWidget *parent = nullptr);

    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    QString shortTitle() const { return m_title; }
    IconName icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Look m_look;
    QColor m_colour;
    IconName m_icon;
    QString m_title;
    std::function<void()> m_onTap;
};

/// The cover tile of a custom wordbook: 80 × 100 (100 × 125 on tablets); reacts to no tap.
class VocabularyBookCover : public VocabularyCoverTile {
    Q_OBJECT
public:
    VocabularyBookCover(const CustomWordbook &wordbook, bool isTablet, QWidget *parent = nullptr);

    static QString _getShortTitle(const QString &title);
    /// Exact, lower-cased comparison (no trimming, no substring test).
    static IconName _getBookIcon(const QString &category);

private:
    static Look lookFor(bool isTablet);
};
