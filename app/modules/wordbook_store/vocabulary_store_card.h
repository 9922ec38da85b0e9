#pragma once

#include "base/bean/wordbook.h"

#include <QWidget>

#include <functional>

class QLabel;

/// One book of the store, as a list row or a grid cell. The action button reads "添加", "添加中"
/// or "已添加"; only "添加" takes the tap for itself, any other tap opens the book.
class VocabularyStoreCard : public QWidget {
    Q_OBJECT
public:
    VocabularyStoreCard(Wordbook book, bool isAdded, bool isAdding, std::function<void()> onAction,
        std::function<void()> onTap, bool isGrid, QWidget *parent = nullptr);

    const Wordbook &book() const { return m_book; }
    bool isGrid() const { return m_isGrid; }
    /// The text of the action button.
    QString actionText() const;
    /// Taps the action button as a user would.
    void tapAction();

    /// "120词" in the list, "120 词" in the grid; no count gives 0.
    static QString wordCountText(const Wordbook &book, bool grid);
    /// A small rounded tag tinted with `colour`.
    static QWidget *_buildTag(const QString &text, const QColor &colour, bool compact = false,
        std::optional<QColor> textColor = std::nullopt);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *_buildListContent();
    QWidget *_buildGridContent();
    QWidget *_buildActionButton(bool compact = false);

    Wordbook m_book;
    bool m_isAdded;
    bool m_isAdding;
    std::function<void()> m_onAction;
    std::function<void()> m_onTap;
    bool m_isGrid;
    QWidget *m_action = nullptr;
    QLabel *m_actionLabel = nullptr;
};
