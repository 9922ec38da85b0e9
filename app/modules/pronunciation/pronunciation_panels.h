#pragma once

#include "modules/pronunciation/pronunciation_controller.h"
#include "widgets/animated_size_box.h"
#include "widgets/glyph_icon.h"
#include "widgets/learning/phonetics_kit.h"

#include <QHash>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class LoadingAnimation;
class QVBoxLayout;
class SelectionBlend;

/// Base of the hub's screens: a view of the registered `PronunciationController` that rebuilds
/// its content once per event-loop turn after any field it reads (or the theme) changed.
class PronunciationView : public QWidget {
    Q_OBJECT
public:
    explicit PronunciationView(QWidget *parent = nullptr);
    PronunciationController *controller() const { return m_controller; }
    /// Inside the hub, which scrolls itself, a panel shows its content without a scroll area.
    void showEmbedded();

protected:
    /// Opened as a route of its own, a panel scrolls its content: taller than the window (at a
    /// large text scale), it would be squeezed.
    void scrollOnItsOwn();
    void scheduleRebuild();
    void rebuild();
    virtual QWidget *build() = 0;
    QPointer<PronunciationController> m_controller;

private:
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_body = nullptr;
    class QScrollArea *m_scroll = nullptr;
    bool m_queued = false;
};

/// The syllable table: every syllable in consonant rows and vowel columns, each playable, and a
/// button that plays them all in turn.
class PronunciationCombinationPage : public PronunciationView {
    Q_OBJECT
public:
    explicit PronunciationCombinationPage(QWidget *parent = nullptr);

protected:
    QWidget *build() override;

private:
    struct Cell {
        PhoneticsKit::Box *box;
        QLabel *syllableLabel;
        QLabel *ipaLabel;
        GlyphIcon *speaker;
        QString syllable;
        bool soft;
        SelectionBlend *blend = nullptr;
    };
    /// Shows the play-all state and marks the cell that plays.
    void showPlayback();
    /// Draws cell `index` at its blend between its own colours and the playing ones.
    void _paintCell(int index);

    PhoneticsKit::Box *m_playAll = nullptr;
    GlyphIcon *m_playAllIcon = nullptr;
    QLabel *m_playAllLabel = nullptr;
    LoadingAnimation *m_playAllLoader = nullptr;
    QList<Cell> m_cells;
};

/// The listening quiz with its difficulty buttons, playback status, progress and completion view.
class PronunciationPracticePage : public PronunciationView {
    Q_OBJECT
public:
    /// From the tap on an option to its submission.
    static constexpr qint64 submitDelayMs = 200;

    explicit PronunciationPracticePage(QWidget *parent = nullptr);

protected:
    QWidget *build() override;

private:
    struct OptionLook {
        QColor fill;
        QColor border;
        qreal borderWidth;
        QColor circle;
        QColor idText;
        bool operator==(const OptionLook &) const = default;
    };

    // The difficulty the buttons showed before a rebuild, blended over to the new one.
    std::optional<int> m_shownDifficulty;
    // The options' looks in the last build, and the question they belonged to.
    QString m_shownQuestion;
    QHash<QString, OptionLook> m_shownOptions;
};

/// The rules as expandable cards under a category filter.
class PronunciationRulesPage : public PronunciationView {
    Q_OBJECT
public:
    /// A card's open part opening or closing.
    static constexpr int openMs = 400;

    explicit PronunciationRulesPage(QWidget *parent = nullptr);

protected:
    QWidget *build() override;

private:
    /// How far the card of `ruleId` is open (0 to 1), kept across rebuilds; a card first seen
    /// starts as `wasOpen`.
    SelectionBlend *_openness(const QString &ruleId, bool wasOpen);

    QHash<QString, SelectionBlend *> m_openness;
    // The open part each card shows in the current build.
    QHash<QString, QPointer<AnimatedSizeBox>> m_openParts;
    // The category the chips showed before a rebuild, blended over to the new one.
    std::optional<RuleCategory> m_shownCategory;
    // The card that was open before a rebuild (outer empty: nothing built yet).
    std::optional<std::optional<QString>> m_shownExpanded;
};

/// One rule in full ("/pronunciation/rule/:id"); "规则不存在" for an unknown id.
class PronunciationRuleDetailPage : public PronunciationView {
    Q_OBJECT
public:
    explicit PronunciationRuleDetailPage(QString ruleId, QWidget *parent = nullptr);
    QString ruleId() const { return m_ruleId; }

protected:
    QWidget *build() override;

private:
    QString m_ruleId;
};

/// The hub ("/pronunciation"): app bar with the quiz reset, banner, three tabs and the panel of
/// the current tab.
class PronunciationPage : public PronunciationView {
    Q_OBJECT
public:
    explicit PronunciationPage(QWidget *parent = nullptr);

protected:
    QWidget *build() override;

private:
    // The tab the bar showed before a rebuild, blended over to the new one.
    std::optional<int> m_shownTab;
    QWidget *m_panel = nullptr;
    int m_panelTab = -1;
};
