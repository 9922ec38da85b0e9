#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

/// One row of the brainwash word chooser.
struct BrainwashSelectableItem {
    QString rerororText;
    QString chineseText;
    bool isSelectable = true;
};

/// The chooser of the words a looped playback repeats: a checklist with "全选", "全不选" and a
/// count of the chosen selectable rows; "确定" answers the chosen row indices.
class _BrainwashWordSelectorSheet : public QWidget {
    Q_OBJECT
public:
    _BrainwashWordSelectorSheet(
        QString title, QList<BrainwashSelectableItem> items, QSet<int> initiallySelected, QWidget *parent = nullptr);

    /// The current choice, in the order it was made.
    const QList<int> &selected() const { return _selected; }
    QList<int> selectableIndices() const;
    QString countText() const;
    bool canSelectAll() const;
    bool canClear() const { return !_selected.isEmpty(); }
    bool canConfirm() const { return !_selected.isEmpty(); }

    void toggle(int index);
    void selectAll();
    void clearAll();
    /// Answers the choice (as a new set) and closes the sheet; ignored with an empty choice.
    void confirm();
    void cancel();

Q_SIGNALS:
    void finished(std::optional<QSet<int>> choice);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _rebuild();

    QString m_title;
    QList<BrainwashSelectableItem> m_items;
    QList<int> _selected;
    QLabel *m_count = nullptr;
    QPushButton *m_all = nullptr;
    QPushButton *m_none = nullptr;
    QPushButton *m_confirm = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

/// Opens the chooser over the window (85 % of its height); completes with the chosen indices, or
/// nothing when the sheet is closed without "确定". Indices outside `items` or on rows that cannot
/// be chosen are dropped from the first choice.
QCoro::Task<std::optional<QSet<int>>> showBrainwashWordSelectorSheet(
    QSet<int> initiallySelected, QList<BrainwashSelectableItem> items, QString title);
