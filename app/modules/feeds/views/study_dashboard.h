#pragma once

#include "base/model/learning_mode.h"

#include <QList>
#include <QWidget>

#include <functional>

class DiscoverTile;

/// "背单词": four learning-mode tiles, each switching to the wordbooks tab and then, 100 ms later,
/// to its learning mode, and the wordbook-store row (sign-in first when signed out).
class StudyDashboard : public QWidget {
    Q_OBJECT
public:
    static constexpr int modeSwitchDelayMs = 100;

    explicit StudyDashboard(QWidget *parent = nullptr);
    const QList<DiscoverTile *> &modeTiles() const { return m_modeTiles; }
    DiscoverTile *storeTile() const { return m_store; }

    /// Switches to the wordbooks tab now and to `mode` in the wordbooks tab 100 ms later.
    static void _switchMode(LearningMode mode);
    /// The store's route: "/vocabulary/store", or the sign-in route leading there.
    static QString storeRoute();

private:
    QList<DiscoverTile *> m_modeTiles;
    DiscoverTile *m_store = nullptr;
};
