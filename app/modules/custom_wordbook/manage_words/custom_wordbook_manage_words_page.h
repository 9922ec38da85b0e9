/*
 * Declares a page widget that works on one CustomWordbookManageWordsController and has a phone and
 * a tablet layout chosen by width. The controller is held through a QPointer, so the page does not
 * keep it alive and controller() returns null once it has been destroyed. The layout and widget
 * members start out null, so code that uses them depends on the page having been built first.
 */
#pragma once

#include "base/model/wordbook_word_records.h"
#include "modules/custom_wordbook/manage_words/custom_wordbook_manage_words_controller.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;
class UnifiedSearchBar;

/// The words of one custom wordbook with search, selection and removal ("/customWordbookManageWords").
class CustomWordbookManageWordsPage : public QWidget {
    Q_OBJECT
public:
    explicit CustomWordbookManageWordsPage(QWidget *parent = nullptr);

    static constexpr int tabletMinWidth = 600;
    // The bound is exclusive: a width of 600 still counts as a phone, 601 is the first tablet
    // width.
    static bool usesTabletLayout(int width) { return width > tabletMinWidth; }

    CustomWordbookManageWordsController *controller() const { return m_controller; }
    bool isTabletLayout() const { return m_tablet; }

    void _handleSingleDelete(const RerororWord &word);
    void _handleBatchDelete();
    void _handleMenuAction(const QString &value, const RerororWord &word);
    /// Closes this page, then opens the word search for the book.
    void openWordSearch();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _rebuild();
    void _rebuildAppBar();
    void _rebuildList();
    QWidget *_buildBookCard();
    QWidget *_buildStatistics();
    QWidget *_buildSearchBar();
    QWidget *_buildWordCard(const RerororWord &word);
    void _placeFab();

    QPointer<CustomWordbookManageWordsController> m_controller;
    QVBoxLayout *m_barSlot = nullptr;
    QWidget *m_bar = nullptr;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_listSlot = nullptr;
    QWidget *m_list = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_fab = nullptr;
    bool m_tablet = false;
};
