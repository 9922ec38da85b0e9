#pragma once

#include <QList>
#include <QVariantMap>
#include <QWidget>

class DiscoverTile;

/// "智能工具箱": a grid of eight tools, four to a row where their names fit on one line (fewer
/// where they would not, at the larger text steps in a narrow column); cell i is built from
/// entry map i ("title", "icon", "route", "color") and pushes its "route".
class ToolsSection : public QWidget {
    Q_OBJECT
public:
    explicit ToolsSection(QWidget *parent = nullptr);

    static const QList<QVariantMap> &entries();
    const QList<DiscoverTile *> &cells() const { return m_cells; }
    /// The tools to a row at the grid's current width.
    int columns() const { return m_columns; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Lays the cells out anew when the grid's width or the text scale asks for another column count.
    void arrange();
    DiscoverTile *_buildSimpleToolItem(const QVariantMap &entry);
    QList<DiscoverTile *> m_cells;
    QWidget *m_body = nullptr;
    class QGridLayout *m_grid = nullptr;
    int m_columns = 0;
};
