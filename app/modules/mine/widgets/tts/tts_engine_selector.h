#pragma once

#include "global/services/tts/tts_engine_type.h"

#include <QList>
#include <QWidget>

#include <functional>

class QAbstractButton;

/// The engine panel: four tiles (云端, 默认, 离线, 真人) in a wrapping row, the current one outlined
/// in the primary colour. A tap reports the engine; the offline tile also asks for the offline
/// voice download when a default model is missing.
class TtsEngineSelector : public QWidget {
    Q_OBJECT
public:
    struct Tile {
        TtsEngineType engine;
        QString title;
        QString subtitle;
    };
    static const QList<Tile> &tiles();

    TtsEngineSelector(TtsEngineType currentEngine, std::function<void(TtsEngineType)> onEngineChanged,
                      std::function<void()> onOfflineEngineSelected, QWidget *parent = nullptr);

    /// The tile of `engine`, or null (there is no tile for `system`).
    QAbstractButton *tile(TtsEngineType engine) const;
    /// The engine drawn as selected, or none.
    std::optional<TtsEngineType> selected() const;

private:
    TtsEngineType m_current;
    QList<QAbstractButton *> m_tiles;
};
