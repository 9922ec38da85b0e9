/*
 * Turns a case-relation answer into one card of widgets and speaks its example sentences. `build`
 * decides between no card, a header with a loading animation, and a header with one panel per
 * relation; a panel in turn stacks its description, its meaning and a row per example. Nothing
 * here keeps state between calls, so the caller replaces the whole card when the data, the theme
 * or the loading flag changes. The options travel unchanged down to the rows, where they decide on
 * text selection, word taps, empty lines and play buttons.
 */
#include "modules/dictionary/widgets/case_relation_card.h"

#include "design/app_font.h"
#include "design/design_tokens.h"
#include "design/icons.h"
#include "framework/container.h"
#include "global/services/haptic_feedback_service.h"
#include "global/services/tts/hybrid_tts_service.h"
#include "global/services/tts/tts_audio_player.h"
#include "modules/dictionary/widgets/dictionary_palette.h"
#include "modules/morphology/views/morphology_analysis_styles.h"
#include "modules/morphology/views/morphology_card_parts.h"
#include "utils/log_utils.h"
#include "utils/toast_utils.h"
#include "widgets/audio_play_button.h"
#include "widgets/glyph_icon.h"
#include "widgets/loading_animation.h"
#include "widgets/word_lookup/clickable_word.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QWidget *caseRelHeader(bool dark)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new GlyphIcon(Icons::account_tree, 20, DesignTokens::primary()));
    layout->addWidget(MorphologyCardParts::label(
        QStringLiteral(u"接格关系"), 16, QFont::DemiBold, DictionaryPalette::primaryText(dark)));
    layout->addStretch(1);
    return row;
}

QWidget *caseRelExampleRow(const CaseRelationExample &example, const CaseRelationCard::Options &options, bool dark)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    if (options.selectable) {
        texts->addWidget(MorphologyCardParts::label(
            example.rerororExample, 14, QFont::Medium, DictionaryPalette::primaryText(dark), true));
    } else {
        auto *clickable = new ClickableText(example.rerororExample, 14, true, options.onWordTap);
        texts->addWidget(clickable);
    }
    // With `showEmpty` false, an empty translation leaves just the sentence in the row.
    if (options.showEmpty || !example.chineseTranslation.isEmpty())
        texts->addWidget(MorphologyCardParts::label(
            example.chineseTranslation, 13, QFont::Normal, DictionaryPalette::secondaryText(dark), options.selectable));
    layout->addLayout(texts, 1);
    if (options.showEmpty || !example.rerororExample.trimmed().isEmpty()) {
        AudioPlayButton::Params params;
        params.size = 28;
        params.icon = Icons::volume_up;
        // Copied out of `example`, a reference that need not outlive this call, because the button
        // may be tapped long afterwards.
        const QString text = example.rerororExample;
        const QString tag = options.logTag;
        // The lambda is no coroutine itself: it passes its copies by value to playPronunciation,
        // whose frame then holds them, so the text and tag do not depend on the lambda still
        // existing.
        params.onTap = [text, tag]() -> QCoro::Task<> { return CaseRelationCard::playPronunciation(text, tag); };
        layout->addWidget(new AudioPlayButton(params), 0, Qt::AlignVCenter);
    }
    return row;
}

// The description gets its label even when it is empty, while an empty meaning is left out
// whatever `showEmpty` says.
QWidget *caseRelPanel(const CaseRelation &relation, const CaseRelationCard::Options &options, bool dark)
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *title = new QHBoxLayout;
    title->setSpacing(6);
    // Pinned to the top so that the icon stays level with the start of a description taller than
    // itself.
    title->addWidget(new GlyphIcon(Icons::info_outline, 16, DesignTokens::primary()), 0, Qt::AlignTop);
    QLabel *description = MorphologyCardParts::label(
        relation.caseDescription, 15, QFont::Bold, DesignTokens::primary(), options.selectable);
    description->setObjectName(QStringLiteral("caseDescription"));
    title->addWidget(description, 1);
    column->addLayout(title);
    if (!relation.meaning.isEmpty())
        column->addWidget(MorphologyCardParts::label(
            relation.meaning, 14, QFont::Normal, DictionaryPalette::secondaryText(dark), options.selectable));
    for (const CaseRelationExample &example : relation.examples)
        column->addWidget(caseRelExampleRow(example, options, dark));
    return MorphologyCardParts::tintedBox(inner, MorphologyAnalysisStyles(dark).lightGreyBackgroundColor());
}

} // namespace

namespace CaseRelationCard {

// Loading takes precedence over data: while it is true the card shows the animation even if
// `result` already holds relations, and `result` may be null.
QWidget *build(const CaseRelationResult *result, bool loading, const Options &options)
{
    const bool dark = DesignTokens::isDark();
    // Past this check, not loading implies a non-null result with at least one relation, which is
    // what lets the loop below dereference `result` untested.
    if (!loading && (!result || result->caseRelations.isEmpty()))
        return nullptr;
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(caseRelHeader(dark));
    if (loading) {
        column->addWidget(new LoadingAnimation(LoadingType::circular, LoadingSize::small), 0, Qt::AlignHCenter);
    } else {
        for (const CaseRelation &relation : result->caseRelations)
            column->addWidget(caseRelPanel(relation, options, dark));
    }
    QWidget *card = MorphologyCardParts::solidCard(inner);
    card->setObjectName(QStringLiteral("caseRelationCard"));
    return card;
}

// Both strings are taken by value because the coroutine suspends while speaking, and a reference
// could dangle by then. It touches no card widget, so the card may be replaced in the meantime.
QCoro::Task<> playPronunciation(QString example, QString logTag)
{
    // Blank text ends here, before the haptic tap; with `showEmpty` on, even a row without a
    // sentence has a button that leads here.
    if (example.trimmed().isEmpty())
        co_return;
    if (auto *haptics = fw::Container::instance().tryFind<HapticFeedbackService>())
        haptics->lightImpact();
    QString failure;
    try {
        HybridTtsService *tts = fw::Container::instance().tryFind<HybridTtsService>();
        // Thrown inside the try so that a missing speech service takes the same log-and-toast path
        // as a failed playback, whereas missing haptics are simply skipped.
        if (!tts)
            throw std::runtime_error("HybridTtsService is not registered");
        auto speak = tts->speak(example, QStringLiteral("ru"));
        co_await std::move(speak);
        LogUtils::printLog(logTag, QStringLiteral(u"播放发音: ") + example);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure.isEmpty())
        co_return;
    LogUtils::printLog(logTag, QStringLiteral(u"播放异常: ") + failure, logTag + QStringLiteral("._playPronunciation"),
        LogLevel::error);
    ToastUtils::showError(QStringLiteral(u"播放时出现错误，请稍后重试"));
}

} // namespace CaseRelationCard
