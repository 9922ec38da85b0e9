#pragma once

#include "base/bean/morphology_results.h"
#include "modules/morphology/views/morphology_analysis_styles.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "modules/morphology/views/declension_section.h"
class QVBoxLayout;

/// The morphology section card: one word's smart analysis (part of speech, dictionary forms,
/// readings, tables, root and aspect, lexemes, spelling suggestions). It makes no request: the
/// host hands in the results and a callback that receives every tapped word (plain text).
///
/// The part-of-speech flags are worked out once per result object: handing in the very same
/// object again only redraws. Expanded lexemes stay expanded for later results of this card.
class MorphologyAnalysisWidget : public QWidget {
    Q_OBJECT
public:
    using Analysis = std::shared_ptr<const SmartAnalysisResult>;
    using RootAspect = std::shared_ptr<const RootAspectAnalysisResult>;

    static constexpr int collapsedForms = 6;

    MorphologyAnalysisWidget(Analysis analysisResult, RootAspect rootAspectResult,
        std::function<void(const QString &)> onWordTap, QWidget *parent = nullptr);

    /// A rebuild by the host with new inputs.
    void setInputs(
        Analysis analysisResult, RootAspect rootAspectResult, std::function<void(const QString &)> onWordTap);
    /// Lays the sections out again from the current inputs and settings.
    void rebuild();

    bool hasNounDeclension() const { return _hasNounDeclension; }
    bool hasAdjectiveDeclension() const { return _hasAdjectiveDeclension; }
    bool hasVerbConjugation() const { return _hasVerbConjugation; }
    /// Headings of the sections on show, top to bottom (the primary part-of-speech chip has none).
    QStringList sectionHeadings() const { return m_headings; }
    /// Whether the tables block is part of the card (it may still draw nothing).
    bool showsTables() const { return m_showsTables; }
    DeclensionSection *declensionSection() const { return m_tables; }
    const MorphologyAnalysisStyles &styles() const { return _styles; }
    /// How many times the flags were worked out.
    int cacheUpdates() const { return m_cacheUpdates; }

    static bool _shouldShowRootAnalysis();
    /// Lexemes grouped by word (first place kept, more forms win) and their distinct forms.
    static QList<QPair<QString, QStringList>> groupedLexemes(const QList<Lexeme> &lexemes);

private:
    void _updateCachedData();
    void _addHeading(QVBoxLayout *column, const QString &text);
    QWidget *_chips(const QStringList &words, bool selectable);
    QWidget *_readings();
    QWidget *_rootAspect(const RootAspectAnalysis &reading);
    QWidget *_lexemes();
    void _tap(const QString &word) const;
    void _rebuildLater();

    Analysis m_analysis;
    RootAspect m_root;
    std::function<void(const QString &)> m_onWordTap;

    bool _isDarkMode = false;
    bool _hasNounDeclension = false;
    bool _hasAdjectiveDeclension = false;
    bool _hasVerbConjugation = false;
    MorphologyAnalysisStyles _styles{ false };
    QHash<QString, bool> _expandedLexemes;

    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_content;
    QPointer<DeclensionSection> m_tables;
    QStringList m_headings;
    int m_cacheUpdates = 0;
    bool m_showsTables = false;
};
