#pragma once

#include "modules/learning_record/models/learned_word_dto.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class FilterBar;
class LearnedWordItemCard;
class LearningRecordController;
class QScrollArea;
class QVBoxLayout;

/// The learned words under a filter bar, paging further words in near the end of the list. On a
/// narrow window a tapped word opens the word-detail pager; on a wide one (600 and more) the
/// screen splits into the list and a detail pane that follows the current word.
class LearningRecordPage : public QWidget {
    Q_OBJECT
public:
    /// Further words are asked for this close to the end of the list.
    static constexpr int loadMoreDistance = 200;

    explicit LearningRecordPage(QWidget *parent = nullptr);

    bool isWide() const { return m_wide; }
    QList<LearnedWordItemCard *> cards() const;
    FilterBar *filterBar() const { return m_filterBar; }
    QScrollArea *listArea() const { return m_scroll; }
    /// The detail pane (wide layout only).
    QWidget *detailPane() const { return m_pane; }

    /// Opens the filter dialog.
    void _showFilterOptions();
    void _onWordTap(int index);

    static QString _formatDateTime(const QDateTime &time);
    static QString _getDifficultyText(const QString &difficulty);

private:
    void _rebuildList();
    void _rebuildPane();
    void _onScrolled();

    QPointer<LearningRecordController> m_controller;
    bool m_wide = false;
    FilterBar *m_filterBar = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_list = nullptr;
    QHash<QString, QPointer<LearnedWordItemCard>> m_cards;
    QWidget *m_pane = nullptr;
    QVBoxLayout *m_paneColumn = nullptr;
};
