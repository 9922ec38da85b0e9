#pragma once

#include "modules/word_games/pages/crossword/crossword_game_controller.h"

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

class QLabel;
class QVBoxLayout;
namespace GameUi {
class Card;
}

/// The crossword's grid: 12 × 12 cells in a square that can be zoomed with the wheel (within
/// bounds) and dragged; a click on a cell reports it.
class CrosswordGridView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal minScale = 0.8;
    static constexpr qreal maxScale = 2.5;

    explicit CrosswordGridView(CrosswordGameController *controller, bool dark, QWidget *parent = nullptr);

    /// The grid in the colours of the theme of `dark`.
    void setDark(bool dark);
    qreal zoom() const { return m_scale; }
    QPointF pan() const { return m_pan; }
    /// The cell under `pos` (widget coordinates), or (-1, -1).
    QPoint cellAt(const QPointF &pos) const;
    /// Where the centre of cell (row, column) is drawn now.
    QPointF cellCentre(int row, int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRectF _square() const;
    QTransform _transform() const;

    QPointer<CrosswordGameController> m_controller;
    bool m_dark;
    qreal m_scale = 1.0;
    QPointF m_pan;
    QPointF m_pressPos;
    QPointF m_lastPos;
    bool m_dragged = false;
    bool m_pressed = false;
};

/// "填词游戏": the hint of the selected word, the grid and the Cyrillic keyboard. Registers its
/// controller when built.
class CrosswordGamePage : public QWidget {
    Q_OBJECT
public:
    static inline const QStringList keyboardRows{ QStringLiteral("ЙЦУКЕНГШЩЗХЪ"), QStringLiteral("ФЫВАПРОЛДЖЭ"),
        QStringLiteral("ЯЧСМИТЬБЮ") };

    explicit CrosswordGamePage(QWidget *parent = nullptr);

    CrosswordGameController *controller() const { return m_controller; }
    CrosswordGridView *gridView() const { return m_grid; }
    QList<QPushButton *> letterKeys() const { return m_keys; }
    QPushButton *deleteKey() const { return m_delete; }
    QString hintText() const;
    QString badgeText() const;

protected:
    /// On the desktop a typed letter does what its on-screen key does, Backspace what "删除" does.
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    /// Lays the theme's colours on the hint card, the grid and the keyboard.
    void _applyLook();
    void _rebuildHint();
    /// Asks before the game (and its score) is left, as the other games do.
    void _showExitDialog();

    QPointer<CrosswordGameController> m_controller;
    bool m_dark = false;
    bool m_askingExit = false;
    QLabel *m_badge = nullptr;
    GameUi::Card *m_hint = nullptr;
    QVBoxLayout *m_hintLayout = nullptr;
    QWidget *m_hintBody = nullptr;
    CrosswordGridView *m_grid = nullptr;
    GameUi::Card *m_keyboard = nullptr;
    QList<QPushButton *> m_keys;
    QPushButton *m_delete = nullptr;
};
