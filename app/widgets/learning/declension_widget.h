#pragma once

#include "base/bean/morphology_results.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class MorphologyService;
class QVBoxLayout;

/// The morphology card of one Reroror word: it asks the morphology server for the word's smart
/// analysis and then its root and aspect analysis, and shows them through the analysis view;
/// while asking a loading card, after a failure an error card with "重新分析", with nothing to
/// show "暂无形态学数据". A word must be made only of Cyrillic letters and hyphens (after trimming)
/// to be analysed. Every analysis takes a new number and only the newest one changes the card,
/// so a slow answer for an earlier word is dropped; a removed card drops every answer.
class DeclensionWidget : public QWidget {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("DeclensionWidget");

    using SmartAnalysis = std::shared_ptr<const SmartAnalysisResult>;
    using RootAspect = std::shared_ptr<const RootAspectAnalysisResult>;
    /// What the card takes from the floors above it; start-up installs it. Without a result view
    /// the card names the primary part of speech only.
    struct Kit {
        std::function<QWidget *(SmartAnalysis, RootAspect, std::function<void(const QString &)> onWordTap)> resultView;
        /// Opens the word lookup sheet for a tapped word form.
        std::function<void(const QString &)> openLookup;
    };
    static void setKit(Kit kit);

    explicit DeclensionWidget(QString word, QWidget *parent = nullptr);
    ~DeclensionWidget() override;

    /// Whether `word`, trimmed, is analysed: at least one character, all of а–я, А–Я, ё, Ё and "-".
    static bool analyses(const QString &word);
    QString word() const { return m_word; }
    /// The caller shows the card for another word: the results and the error are cleared and the
    /// new word is analysed; a word that is not analysed also ends the wait for the old one.
    void setWord(QString word);

    enum class State { loading, error, empty, result };
    State state() const;
    bool isLoading() const { return _isLoading; }
    bool hasError() const { return _hasError; }
    int requestId() const { return _requestId; }
    SmartAnalysis smartAnalysis() const { return _smartAnalysis; }
    RootAspect rootAspectAnalysis() const { return _rootAspectAnalysis; }

private:
    QCoro::Task<> _analyzeDeclension();
    void _startAnalysis();
    /// Whether analysis `id` may still change the card.
    static bool _isCurrent(const QPointer<DeclensionWidget> &self, int id);
    void _rebuild();
    QWidget *_buildLoading();
    QWidget *_buildError();
    QWidget *_buildEmpty();
    QWidget *_buildResult();

    QString m_word;
    /// Shared with running analyses, so a removed card's client outlives its last request.
    std::shared_ptr<MorphologyService> _morphologyService;
    SmartAnalysis _smartAnalysis;
    RootAspect _rootAspectAnalysis;
    bool _isLoading = false;
    bool _hasError = false;
    int _requestId = 0;
    bool _isDisposed = false;
    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_content;
};
