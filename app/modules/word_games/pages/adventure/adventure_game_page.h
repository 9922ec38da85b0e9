#pragma once

#include "modules/word_games/pages/adventure/adventure_game_controller.h"
#include "modules/word_games/views/element_look_blend.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class GameEntityWidget;
class QLabel;
class QPainter;
class QPushButton;
class QVBoxLayout;

/// "俄语大冒险": the battle area with the hero, the monster and the combo above the question
/// panel with the word, the countdown and four answers. Registers its controller when built.
class AdventureGamePage : public QWidget {
    Q_OBJECT
public:
    explicit AdventureGamePage(QWidget *parent = nullptr);

    AdventureGameController *controller() const { return m_controller; }
    QList<QPushButton *> optionButtons() const { return m_optionButtons; }
    /// How answer button `index` is drawn now (its colours blend to each new state).
    ElementLook optionLook(int index) const;
    QString badgeText() const;
    QString comboText() const;
    /// The column's horizontal shift from the shake now.
    int shakeOffset() const { return m_shakeOffset; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    /// 1–4 or A–D answers with that option.
    void keyPressEvent(QKeyEvent *event) override;

private:
    /// The ground of the battle area: one curved shape along the bottom.
    class _BackgroundPainter {
    public:
        explicit _BackgroundPainter(bool dark) : isDarkMode(dark) { }
        void paint(QPainter &painter, const QSizeF &size) const;

    private:
        bool isDarkMode;
    };
    class BattleArea;
    class OptionButton;

    /// Lays the theme's colours on the battle area, the question panel and the answers, at once.
    void _applyLook();
    void _rebuildPanel();
    /// The answers' looks for their state: blending to it when `animated`, else at once.
    void _refreshOptions(bool animated = true);
    ElementLook _optionLook(int index) const;
    void _refreshCountdown();
    void _placeColumn();

    QPointer<AdventureGameController> m_controller;
    bool m_dark = false;
    QWidget *m_host = nullptr;
    BattleArea *m_battle = nullptr;
    QWidget *m_column = nullptr;
    QLabel *m_badge = nullptr;
    QLabel *m_combo = nullptr;
    GameEntityWidget *m_hero = nullptr;
    GameEntityWidget *m_monster = nullptr;
    QWidget *m_panel = nullptr;
    QVBoxLayout *m_panelLayout = nullptr;
    QWidget *m_panelBody = nullptr;
    QWidget *m_countdown = nullptr;
    QList<QPushButton *> m_optionButtons;
    int m_shakeOffset = 0;
};
