#pragma once

#include <QList>
#include <QVariantMap>
#include <QWidget>

class DiscoverTile;

/// "智能工具箱": a four-column grid of eight tools; cell i is built from entry map i ("title",
/// "icon", "route", "color") and pushes its "route".
class ToolsSection : public QWidget {
    Q_OBJECT
public:
    explicit ToolsSection(QWidget *parent = nullptr);

    static const QList<QVariantMap> &entries();
    const QList<DiscoverTile *> &cells() const { return m_cells; }

private:
    DiscoverTile *_buildSimpleToolItem(const QVariantMap &entry);
    QList<DiscoverTile *> m_cells;
};
