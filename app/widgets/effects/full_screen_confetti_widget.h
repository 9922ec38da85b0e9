#pragma once

#include "widgets/effects/effect_random.h"
#include "widgets/effects/effect_view.h"

#include <vector>

class QWidget;

/// Confetti over its whole area, never taking input: 50 pieces falling from the top, replaced as
/// they leave for the first 2 s, after which the last ones fall out.
class FullScreenConfettiWidget : public EffectView {
    Q_OBJECT
public:
    static constexpr int count = 50;
    static constexpr qint64 emitMs = 2000;

    struct Piece {
        double x = 0;
        double y = 0;
        double vx = 0;
        double vy = 0;
        double angle = 0;
        double spin = 0;
        double size = 0;
        int colorIndex = 0;
        bool alive = true;
    };

    explicit FullScreenConfettiWidget(QWidget *parent = nullptr);

    const std::vector<Piece> &pieces() const { return m_pieces; }
    bool isEmitting() const;

    /// Lays a confetti view over the effects layer of the main window and removes it after
    /// `emitMs`. Null when there is no main window.
    static FullScreenConfettiWidget *showOverlay(qint64 removeAfterMs = emitMs);

protected:
    void setUp(QSize size) override;
    void step() override;
    void paintEffect(QPainter &painter) override;

private:
    void spawn(Piece &piece, bool anywhere);

    EffectRandom m_random;
    std::vector<Piece> m_pieces;
    QSize m_size;
    qint64 m_startMs = 0;
};
