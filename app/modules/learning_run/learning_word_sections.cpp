/*
 * Creates the optional widgets shown under a word and hands them back as plain pointers, null
 * where a section doesn't apply. build decides on each section from the language, the word's
 * letters, the word id and the study settings, and inOrder turns the result into a list without
 * gaps. No parent is passed to the sections, so the caller has to place them in a layout or delete
 * them.
 */
#include "modules/learning_run/learning_word_sections.h"

#include "design/design_tokens.h"
#include "framework/container.h"
#include "global/services/study_settings_controller.h"
#include "modules/dictionary/widgets/case_relation_widget.h"
#include "modules/learning_run/learning_word_language.h"
#include "modules/learning_run/traditional_box.h"
#include "modules/learning_run/traditional_learning_palette.h"
#include "modules/word_actions/word_pronunciation_tab.h"
#include "modules/word_notes/word_note_widget.h"
#include "widgets/learning/declension_widget.h"
#include "widgets/learning/word_follow_reading_widget.h"

#include <QVBoxLayout>

// A missing controller or a failed lookup counts as on, so the section disappears only when the
// setting was read and is off. The sharing switch below follows the same rule.
bool LearningWordSections::isMorphologyAnalysisEnabled()
{
    try {
        auto *settings = fw::Container::instance().tryFind<StudySettingsController>();
        return !settings || settings->isMorphologyAnalysisEnabled.value();
    } catch (const std::exception &) {
        return true;
    }
}

bool LearningWordSections::isPronunciationSharingEnabled()
{
    try {
        auto *settings = fw::Container::instance().tryFind<StudySettingsController>();
        return !settings || settings->isPronunciationSharingEnabled.value();
    } catch (const std::exception &) {
        return true;
    }
}

QWidget *LearningWordSections::_buildRecordings(const QString &wordId, const QString &word)
{
    auto &container = fw::Container::instance();
    // The controller is registered on demand, so that there is a setting to subscribe to even if
    // nothing has created it before.
    if (!container.isRegistered<StudySettingsController>())
        container.put<StudySettingsController>(std::make_unique<StudySettingsController>(), {}, true);
    auto *settings = container.tryFind<StudySettingsController>();
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("pronunciationSharing"));
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    // The section follows the sharing setting while it is shown; the recordings are fetched only
    // once it is on.
    const auto apply = [holder, column, wordId, word](bool on) {
        // The findChild test keeps repeated switching from adding a second tab. Switching off just
        // hides the holder, so the tab is there again when it is switched back on.
        if (on && !holder->findChild<WordPronunciationTab *>()) {
            auto *tab = new WordPronunciationTab(wordId, word, holder);
            tab->setObjectName(QStringLiteral("pronunciation_") + wordId);
            tab->setMaximumHeight(350);
            column->addWidget(tab);
        }
        holder->setVisible(on);
    };
    // Called once by hand to set the initial state; the subscription then handles later changes.
    // `apply` holds raw pointers to the holder and its column, so it must not run after the holder
    // is destroyed.
    apply(!settings || settings->isPronunciationSharingEnabled());
    if (settings)
        settings->isPronunciationSharingEnabled.subscribe(holder, apply);
    return holder;
}

LearningWordSections LearningWordSections::build(const Params &p)
{
    LearningWordSections out;
    // Both tests are needed because the language defaults to "ru": a word such as 你好 with that
    // default still gets no Russian sections.
    const bool ru = p.language == QStringLiteral("ru") && LearningWordLanguage::hasCyrillic(p.word);
    const bool hasId = p.wordId && !p.wordId->isEmpty();
    if (ru)
        out.followReading = new WordFollowReadingWidget(p.word, p.language, p.onPlayAudio);
    if (hasId)
        out.recordings = _buildRecordings(*p.wordId, p.word);
    if (ru)
        out.caseRelation = new CaseRelationSimpleWidget(p.word, p.partOfSpeech);
    if (hasId)
        out.notes = new WordNoteWidget(*p.wordId, p.word, true, p.gap);
    // The morphology switch is read once at this point, so a later change shows up only in the
    // next build, unlike the recordings.
    if (ru && isMorphologyAnalysisEnabled()) {
        auto *frame = new TraditionalBox(18);
        frame->setObjectName(QStringLiteral("morphologySection"));
        frame->setFill(withOpacity(DesignTokens::primary(), 0.05), withOpacity(DesignTokens::secondary(), 0.05));
        frame->setBorder(withOpacity(DesignTokens::primary(), 0.15), 1);
        auto *fv = new QVBoxLayout(frame);
        fv->setContentsMargins(12, 12, 12, 12);
        fv->addWidget(new DeclensionWidget(p.word));
        out.morphology = frame;
    }
    return out;
}

QList<QWidget *> LearningWordSections::inOrder() const
{
    QList<QWidget *> out;
    for (QWidget *w : { followReading, recordings, caseRelation, notes, morphology })
        if (w)
            out.append(w);
    return out;
}
