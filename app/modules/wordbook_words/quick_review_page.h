#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

class QLabel;
class QStackedLayout;
class QVBoxLayout;
class QuickReviewWordPage;
class WordbookWordsController;

/// The quick review: one word page at a time, swiped sideways (drag, arrow keys or wheel); the
/// progress chip counts up as batches load.
class QuickReviewPage : public QWidget {
    Q_OBJECT
public:
    explicit QuickReviewPage(QWidget *parent = nullptr);

    /// The index of the shown page (a spinner page past the last word while a batch loads).
    int currentIndex() const { return m_index; }
    int pageCount() const;
    void showPage(int index);
    QuickReviewWordPage *wordPage() const { return m_wordPage; }
    QString progressText() const;
    bool showsErrorView() const { return m_errorView; }
    bool showsSpinnerPage() const;

    /// The app bar's back arrow: ends the review, then leaves.
    void backFromAppBar();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _rebuildBody();
    void _onOpened();
    void _autoPlay(int index, int delayMs);

    QPointer<WordbookWordsController> m_controller;
    QVBoxLayout *m_body = nullptr;
    QLabel *m_progress = nullptr;
    QuickReviewWordPage *m_wordPage = nullptr;
    int m_index = 0;
    bool m_errorView = false;
    bool m_opened = false;
    QPoint m_pressAt;
};

/// The display-mode sheet: "全部显示", "隐藏中文", "隐藏俄语".
class QuickReviewSettingsDrawer {
public:
    static QCoro::Task<> show(WordbookWordsController *controller);
};
