#pragma once

#include <QScrollArea>

class QVBoxLayout;

/// A scrolling list of identical placeholder rows, rebuilt in the other colour set when the
/// theme changes. Subclasses build one row.
class ListSkeleton : public QScrollArea {
    Q_OBJECT
public:
    int rowCount() const { return m_rows; }

protected:
    ListSkeleton(int rows, QMargins listInsets, QWidget *parent);
    /// Builds the rows; call once from the subclass's constructor.
    void build();
    virtual QWidget *makeRow(bool dark) const = 0;

private:
    int m_rows;
    QMargins m_insets;
};
