#pragma once

#include <QColor>
#include <QWidget>

/// A page of the page-turn view framed as paper: a card of the background colour with rounded
/// corners (16) and two soft drop shadows, an inner shadow over it and a folded corner at the
/// bottom right.
class EpubReaderPaperPage : public QWidget {
    Q_OBJECT
public:
    /// Takes `page` (owned) into the card.
    EpubReaderPaperPage(QWidget *page, QColor background, QWidget *parent = nullptr);

    QWidget *page() const { return m_page; }
    /// The size of the page inside a paper page of `outer` size: the card without its shadow room.
    static QSize pageSizeFor(QSize outer);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF cardRect() const;

    QWidget *m_page;
    QColor m_background;
    QWidget *m_card = nullptr;
    QWidget *m_dogEar = nullptr;
};
