#pragma once

#include "modules/progressive_learning/helpers/progressive_matching_helper.h"
#include "modules/progressive_learning/stages/progressive_stage_screen.h"

#include <QHash>
#include <QString>

/// The matching stage: the group's Reroror words on the left, their translations shuffled on the
/// right, and the progress of correct joins. Taps go to the controller's matching game; the two
/// cards of a wrong join shake for 500 ms.
class MatchingStage : public ProgressiveStageScreen {
    Q_OBJECT
public:
    static constexpr int shakeMs = 500;
    /// A card glides into a new look, the progress bar to a new fraction, over these.
    static constexpr int cardBlendMs = 250;
    static constexpr int progressGlideMs = 500;

    explicit MatchingStage(ProgressiveLearningController &controller, QWidget *parent = nullptr);
    ~MatchingStage() override;

    enum class CardLook { correct, wrong, selected, plain };
    /// The look of card `position` of a column by the game's state.
    static CardLook lookOf(const MatchingGameData &game, bool reroror, int position, const QString &selectedKey);
    /// Correct joins over every pair, and the number of pairs.
    static QPair<int, int> progressOf(const MatchingGameData &game);
    /// The horizontal shift of a shaking card at animation value `v` (0..1).
    static double shakeOffset(double v);

    /// The cards shaking now ("ru_<k>", "zh_<k>").
    QStringList shakingKeys() const;

protected:
    QWidget *buildContent(bool wide) override;

private:
    void _handleWrongMatch(int rerororPosition, int chinesePosition);
    void _triggerShake(const QString &key);
    void _handleCardTap(int position, bool isReroror);
    QWidget *_buildHeader(bool isDark);
    QWidget *_buildMatchingArea(bool isDark);
    QWidget *_buildColumnLabel(const QString &text, bool reroror, bool isDark);
    QWidget *_buildWordCard(const QString &text, bool reroror, int position, bool isDark);
    QWidget *_buildProgress(bool isDark);
    QWidget *_buildLoadingState();

    QHash<QString, qint64> _shakeControllers; ///< card key -> when its shake started
    QHash<QString, QWidget *> m_cards;
    // The look each card had when last built ("ru_0|дом"), so the next build blends from it.
    QHash<QString, CardLook> m_shownLooks;
    QHash<QString, CardLook> m_nextLooks;
    QPointer<QWidget> m_progressBar;
};
