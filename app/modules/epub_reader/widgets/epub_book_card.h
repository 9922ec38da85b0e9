#pragma once

#include "modules/epub_reader/models/epub_book_model.h"

#include <QImage>
#include <QWidget>

#include <functional>

/// One book of the shelf grid, book-shaped (width / height 0.68): the cover when there is one,
/// else a coloured cover of its own with title, author and progress. A tap opens, a long press
/// (held 500 ms, or a right click) asks for the book menu.
class EpubBookCard : public QWidget {
    Q_OBJECT
public:
    static constexpr double aspectRatio = 0.68;
    static constexpr int longPressMs = 500;

    EpubBookCard(
        EpubBookModel book, std::function<void()> onTap, std::function<void()> onLongPress, QWidget *parent = nullptr);

    const EpubBookModel &book() const { return m_book; }
    bool showsCoverImage() const { return !m_cover.isNull(); }

    /// `coverPath` is not empty and is a web address or names a file that exists.
    static bool _hasCover(const EpubBookModel &book);
    static QColor bookColor(const QString &title);
    static QColor darkerColor(const QColor &colour);
    static QString _getProgressText(const EpubBookModel &book);
    /// The filled share of the progress bar, 0..1.
    static double progressFraction(const EpubBookModel &book);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void paintDefaultCover(QPainter &p, const QRectF &r, bool withText) const;
    void paintBadgeAndProgress(QPainter &p, const QRectF &r) const;

    EpubBookModel m_book;
    std::function<void()> m_onTap;
    std::function<void()> m_onLongPress;
    QImage m_cover;
    bool m_pressed = false;
    bool m_longPressed = false;
    int m_pressSerial = 0;
};
