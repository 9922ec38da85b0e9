#pragma once

#include <QPointer>
#include <QWidget>

class EpubReaderViewController;
class EpubChapterListView;
class QLabel;
class QSlider;

/// Back, the book's title, book information and the table of contents, over the page.
class EpubReaderTopBar : public QWidget {
    Q_OBJECT
public:
    explicit EpubReaderTopBar(QWidget *parent = nullptr);
    QString titleText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    /// The title elided to the room it has.
    void syncTitle();

    QPointer<EpubReaderViewController> m_controller;
    QLabel *m_title = nullptr;
};

/// Reading progress with a position slider, and previous chapter, contents, notes, settings and
/// next chapter.
class EpubReaderBottomBar : public QWidget {
    Q_OBJECT
public:
    explicit EpubReaderBottomBar(QWidget *parent = nullptr);

    QString positionText() const;
    QSlider *slider() const { return m_slider; }
    /// What releasing the slider at `value` (0..1) does.
    void releaseAt(double value);
    /// The five buttons' actions, by label.
    void press(const QString &label);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void sync();
    /// (position, count) the progress shows.
    std::pair<int, int> progress() const;

    QPointer<EpubReaderViewController> m_controller;
    QLabel *m_position = nullptr;
    QSlider *m_slider = nullptr;
    bool m_dragging = false;
};

/// The table of contents as the screen's side drawer.
class EpubReaderDrawer : public QWidget {
    Q_OBJECT
public:
    explicit EpubReaderDrawer(std::function<void()> close, QWidget *parent = nullptr);
    /// Taps the row of chapter `index`.
    void tapChapter(int index);
    EpubChapterListView *chapterList() const { return m_list; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<EpubReaderViewController> m_controller;
    std::function<void()> m_close;
    EpubChapterListView *m_list = nullptr;
};
