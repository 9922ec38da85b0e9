#pragma once

#include "modules/learning_record/models/learned_word_dto.h"

#include <QAbstractAnimation>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class UnifiedAppBarButton;
class WordDetailController;

/// The word-detail pager: one page per loaded word of the learning record, in list order. A page
/// shows the word large with its favourite, pronunciation, stress and mastery, its translation,
/// example, grammar help, the users' recordings, the learner's notes and statistics. Swipe with a
/// horizontal drag, the wheel sideways, or the arrow keys.
class WordDetailPage : public QWidget {
    Q_OBJECT
public:
    /// A horizontal drag this long turns the page.
    static constexpr int swipeDistance = 60;

    explicit WordDetailPage(QWidget *parent = nullptr);

    QString counterText() const;
    UnifiedAppBarButton *hideButton() const { return m_hideButton; }
    /// The page on show (its scroll area's content); null in the empty state.
    QWidget *currentPageContent() const { return m_pageContent; }
    bool showsEmptyState() const;
    /// The slide of the last page turn while it runs, else null.
    QAbstractAnimation *slideAnimation() const { return m_slide; }

    void showPage(int index);
    /// Opens the more-options sheet; nothing without a current word.
    void openMoreOptions();
    /// The sheet's copy row: the word on the clipboard, then a snackbar.
    static void copyWord(const QString &word);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _rebuildBody();
    void _rebuildCounter();
    void _rebuildHideButton();

    QPointer<WordDetailController> m_controller;
    QLabel *m_counter = nullptr;
    UnifiedAppBarButton *m_hideButton = nullptr;
    QVBoxLayout *m_body = nullptr;
    QStackedWidget *m_pager = nullptr;
    QWidget *m_empty = nullptr;
    QPointer<QAbstractAnimation> m_slide;
    QWidget *m_pageContent = nullptr;
    int m_shownIndex = -1;
    std::optional<LearnedWordDto> m_shownWord;
    int m_dragStartX = -1;
};
