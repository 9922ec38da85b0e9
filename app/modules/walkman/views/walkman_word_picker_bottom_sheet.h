#pragma once

#include "framework/observable.h"
#include "modules/study_plan/sheet_panel.h"
#include "modules/walkman/models/walkman_word.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListView;
class QStackedLayout;
class QStandardItem;
class QStandardItemModel;
class QToolButton;
class SelectionBlend;
class WalkmanController;

/// The walkman's loaded words with a search field; a row jumps to its word. Further pages load as
/// the list nears its end, and the remaining pages load in the background while it is open.
class WalkmanWordPickerBottomSheet : public SheetPanel {
    Q_OBJECT
public:
    static constexpr int loadMoreMargin = 120;

    explicit WalkmanWordPickerBottomSheet(QWidget *parent = nullptr);

    fw::Observable<QString> query;

    QLineEdit *searchField() const { return m_search; }
    QToolButton *clearButton() const { return m_clear; }
    QListView *list() const { return m_list; }
    /// The positions in `words` of the rows shown, in order.
    const QList<int> &rows() const { return m_rows; }
    bool showsLoadingRow() const { return m_loadingRow; }
    /// "loading", "empty" or "list".
    QString areaState() const;
    QString emptyText() const;
    QString headerTitle() const;
    QStringList badgeValues() const;
    /// Whether row `i` is the current word.
    bool isCurrentRow(int i) const;
    /// How far row `i` shows the current word's look: 0 plain, 1 current, between while it changes.
    qreal rowSelection(int i) const;
    void chooseRow(int i);

Q_SIGNALS:
    void chosen();

private:
    QWidget *_buildHeader();
    void _rebuildList();
    /// Adds the words appended to `words` since the list was built; false when it changed otherwise.
    bool _appendWords(const QList<WalkmanWord> &words);
    static bool _matches(const WalkmanWord &word, const QString &lowerQuery);
    static QStandardItem *_wordItem(const WalkmanWord &word, int row);
    void _clearList();
    /// The loading row below the words, while the query is empty and more is to come.
    void _syncLoadingRow();
    void _maybeLoadMore();
    void _markCurrentRows(bool animated);

    QPointer<WalkmanController> m_controller;
    bool m_dark;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    QListView *m_list = nullptr;
    QStandardItemModel *m_model = nullptr;
    QStackedLayout *m_area = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_emptyView = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QLabel *m_title = nullptr;
    QList<QLabel *> m_badges;
    QList<int> m_rows;
    // What the rows were built from: the query in lower case and the ids of `words` in order.
    QString m_builtQuery;
    QStringList m_builtIds;
    bool m_loadingRow = false;
    // Positions in `words` shown as current, and the looks of the rows that changed.
    QSet<int> m_currentPositions;
    QHash<int, SelectionBlend *> m_tileBlends;
    bool m_listShown = false;
};

/// Opens the word picker of the registered walkman, or the wordbook selector while it has no words.
class WalkmanWordPickerBottomSheetManager {
public:
    static WalkmanWordPickerBottomSheetManager &instance();
    void open();

private:
    WalkmanWordPickerBottomSheetManager() = default;
    static WalkmanWordPickerBottomSheetManager *_instance;
};

WalkmanWordPickerBottomSheetManager &walkmanWordPickerBottomSheetManager();
