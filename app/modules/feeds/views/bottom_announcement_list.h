#pragma once

#include "framework/observable.h"
#include "modules/feeds/models/feeds_models.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
class QVBoxLayout;

/// The discover tab's "最新公告" panel: up to four rows (title and summary, one line each) under
/// a header whose "查看全部" opens the announcement list. A row opens its announcement. With no
/// items it takes no space.
class BottomAnnouncementList : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxRows = 4;

    /// `items` must outlive the panel (the discover tab's observable).
    explicit BottomAnnouncementList(const fw::ObservableList<AnnouncementData> &items, QWidget *parent = nullptr);

    const QList<QAbstractButton *> &rows() const { return m_rows; }
    QAbstractButton *viewAllButton() const { return m_viewAll; }

private:
    void rebuild();

    const fw::ObservableList<AnnouncementData> &m_items;
    QVBoxLayout *m_rowsLayout = nullptr;
    QWidget *m_card = nullptr;
    QAbstractButton *m_viewAll = nullptr;
    QList<QAbstractButton *> m_rows;
};
