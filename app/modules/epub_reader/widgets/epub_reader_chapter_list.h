#pragma once

#include "modules/epub_reader/models/epub_chapter_model.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPointer>

class EpubReaderViewController;

/// The reader's table of contents as rows of a list model (its chapters when the book has no
/// contents that lead anywhere): titles, depths, and which row stands for the current chapter.
/// A chapter change repaints two rows; a new chapter list resets the model.
class EpubChapterListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { CurrentRole = Qt::UserRole + 1, DepthRole };

    explicit EpubChapterListModel(EpubReaderViewController *controller, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    int currentRow() const { return m_current; }
    /// Model resets since it was made (a new chapter list), for tests and benchmarks.
    int resets() const { return m_resets; }

private:
    void syncChapters();
    void syncCurrent();
    int rowOfCurrentChapter() const;

    QPointer<EpubReaderViewController> m_controller;
    int m_count = 0;
    int m_current = -1;
    int m_resets = 0;
};

/// The drawer's chapter list: a view over `EpubChapterListModel` that paints only the rows on
/// screen, each inset 24 by 16 (a nested entry 16 more per level), its title in at most two lines
/// ending in an ellipsis; the current
/// chapter's row on the accent colour at 10 %, its title in the accent, with a bookmark after it.
class EpubChapterListView : public QListView {
    Q_OBJECT
public:
    explicit EpubChapterListView(EpubReaderViewController *controller, QWidget *parent = nullptr);

    EpubChapterListModel *chapterModel() const { return m_model; }
    /// The on-screen rectangle of chapter `row`'s row.
    QRect rowRect(int row) const { return visualRect(m_model->index(row)); }
    /// Rows the delegate has painted since the last call (what a frame costs).
    int takePaintedRows();
    /// Titles measured to size the rows since the last call (what opening the list costs).
    int takeMeasuredTitles();
    /// Lines every row has room for at a text width of `width`: two when one of the longest
    /// titles wraps. Rows are of one size, so the list places thousands of them at once.
    int rowLines(qreal width);
    /// Centres the current chapter's row once the list has its width (row heights depend on it).
    void scrollToCurrentOnceShown() { m_scrollPending = true; }

Q_SIGNALS:
    void chapterTapped(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    EpubChapterListModel *m_model;
    int m_painted = 0;
    int m_measured = 0;
    qreal m_linesWidth = -1;
    int m_linesResets = -1;
    int m_lines = 1;
    bool m_scrollPending = false;
    friend class EpubChapterRowDelegate;
};
