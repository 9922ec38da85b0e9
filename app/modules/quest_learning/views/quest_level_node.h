#pragma once

#include "design/icon_name.h"
#include "modules/quest_learning/models/quest_level_model.h"

#include <QWidget>

#include <functional>

/// One level on the map: a two-layer disc with the level's icon (a check once completed, a lock
/// while locked), a star badge once completed, and the name below.
class QuestLevelNode : public QWidget {
    Q_OBJECT
public:
    static constexpr int labelGap = 8;
    static constexpr int labelHeight = 22; ///< the least; a larger text scale makes it taller
    /// The label's height at the current text scale.
    static int labelHeightNow();
    static constexpr int sideRoom = 20; ///< room for the label beside the badge on each side

    QuestLevelNode(QuestLevelPtr level, double nodeSize, std::function<void(QuestLevelPtr)> onTap,
                   QWidget *parent = nullptr);

    const QuestLevelPtr &level() const { return m_level; }
    /// The base disc's colour: each channel × 0.8 at 60 % (grey when locked).
    static QColor baseColour(quint32 argb, bool locked);
    /// The icon in the middle of the disc.
    IconName centreIcon() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QuestLevelPtr m_level;
    double m_size;
    std::function<void(QuestLevelPtr)> m_onTap;
};
