#pragma once

#include "design/icon_name.h"

#include <QList>
#include <QWidget>

class DiscoverTile;

/// One row of five quick entries: 入门, 词典 (the dictionary tab), 字母, 翻译, 拼读.
class KingKongArea : public QWidget {
    Q_OBJECT
public:
    explicit KingKongArea(QWidget *parent = nullptr);
    const QList<DiscoverTile *> &tiles() const { return m_tiles; }

private:
    DiscoverTile *_buildItem(const QString &label, IconName glyph, QRgb accent, std::function<void()> onTap);
    QList<DiscoverTile *> m_tiles;
};
