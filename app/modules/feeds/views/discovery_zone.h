#pragma once

#include <QList>
#include <QWidget>

class DiscoverTile;

/// "探索更多": six feature cards in three rows of two, 100 high.
class DiscoveryZone : public QWidget {
    Q_OBJECT
public:
    explicit DiscoveryZone(QWidget *parent = nullptr);
    const QList<DiscoverTile *> &cards() const { return m_cards; }

private:
    QList<DiscoverTile *> m_cards;
};
