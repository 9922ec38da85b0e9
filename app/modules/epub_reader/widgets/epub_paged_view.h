#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class EpubReaderViewController;
class EpubPageController;
class EpubReaderPageView;

/// The paged view: one page at a time, moving horizontally (or vertically) to the next in 300 ms
/// when the page controller asks. Builds a page only when it comes into view.
class EpubPagedView : public QWidget {
    Q_OBJECT
public:
    EpubPagedView(EpubPageController *controller, bool vertical, QWidget *parent = nullptr);
    ~EpubPagedView() override;

    int shownPage() const { return m_page; }
    bool isMoving() const { return m_animation.state() == QAbstractAnimation::Running; }
    EpubReaderPageView *currentPageView() const { return m_current; }
    /// A swipe by the user: to `index`, animated, then reported as a page change.
    void swipeTo(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void moveTo(int index, bool animate, bool report);
    void showPage(int index);
    void placeDuringMove(double t);

    QPointer<EpubReaderViewController> m_reader;
    QPointer<EpubPageController> m_controller;
    bool m_vertical;
    int m_page = 0;
    int m_target = 0;
    bool m_report = false;
    EpubReaderPageView *m_current = nullptr;
    EpubReaderPageView *m_incoming = nullptr;
    QVariantAnimation m_animation;
};
