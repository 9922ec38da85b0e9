#pragma once

#include "base/bean/dictionary_data.h"
#include "design/icon_name.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QVBoxLayout;

/// What the entry view is given: the entry, its favourite state and the host's actions.
struct DictionaryResultInputs {
    std::shared_ptr<const DictionaryData> entry;
    std::function<void()> onToggleFavorite;
    std::function<void()> onCopyAll;
    bool isFavorited = false;
    bool isCheckingFavorite = false;
    bool isTogglingFavorite = false;
    std::function<void(const QString &)> onWordTap;
};

/// The entry detail view: a scrolling column of cards (definition, grammar, case relation,
/// morphology, usage, sentence analysis, related words, etymology, culture, explanation). The host
/// gives it new inputs; the morphology parts follow the registered DictionaryController by
/// themselves. The columns of the last few entries are kept, laid out, so a step back to one
/// shows it at once; a change of the favourite state redraws only the favourite button.
class DictionaryResultWidget : public QWidget {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("DictionaryResultWidget");

    explicit DictionaryResultWidget(DictionaryResultInputs inputs, QWidget *parent = nullptr);

    /// A rebuild by the host.
    void setInputs(DictionaryResultInputs inputs);
    const DictionaryResultInputs &inputs() const { return m_inputs; }
    /// The cards on show, top to bottom, and their object names (tests, screenshots).
    QList<QWidget *> cards() const;
    QStringList cardNames() const;

    /// The headword: the Reroror word when not empty, else the query.
    static QString headword(const DictionaryData &entry);
    static bool isRerororEntry(const DictionaryData &entry);

    /// Columns kept for entries shown before (the one on show included).
    static constexpr qsizetype keptColumns = 4;

protected:
    void showEvent(QShowEvent *event) override;

private:
    /// What a column was built from: another entry, analysis or theme needs another column.
    struct ColumnKey {
        const DictionaryData *entry = nullptr;
        const void *morphology = nullptr;
        const void *rootAspect = nullptr;
        quint64 theme = 0;
        bool operator==(const ColumnKey &) const = default;
    };
    struct Column {
        ColumnKey key;
        std::shared_ptr<const DictionaryData> entry;
        QWidget *widget = nullptr;
        QVBoxLayout *cards = nullptr;
        int scroll = 0;
        bool isFavorited = false;
        bool isCheckingFavorite = false;
        bool isTogglingFavorite = false;
    };

    /// Shows the column for the inputs, the analysis and the theme of now.
    void _build();
    ColumnKey _keyNow() const;
    Column _buildColumn(const ColumnKey &key);
    void _fillColumn(QVBoxLayout *column);
    void _putOnShow(const Column &column, int scroll);
    void _updateFavoriteButton(Column &column);

    DictionaryResultInputs m_inputs;
    QList<Column> m_columns; // the one on show first, then the most recent
    QVBoxLayout *m_column = nullptr;
    QVBoxLayout *m_holder = nullptr;
    QWidget *m_content = nullptr;
    QScrollArea *m_scroller = nullptr;
    quint64 m_theme = 0;
    bool m_stale = false;
};

/// Shared pieces of the view: the Cyrillic test, tappable text, speech and the favourite button.
class DictionaryResultWidgetUtils {
public:
    static bool _isRerororText(const QString &text);

    /// One run of a tappable text: a Reroror word, a Chinese run, or one plain character.
    struct Span {
        enum class Kind { reroror, chinese, plain } kind;
        QString text;
        bool operator==(const Span &) const = default;
    };
    static QList<Span> _clickableSpans(const QString &text);
    /// A selectable rich text whose Reroror and Chinese runs run `onWordTap` with the run.
    static QLabel *_buildClickableText(const QString &text, qreal pixelSize, int weight, const QColor &colour,
        std::function<void(const QString &)> onWordTap);
    /// Speaks the text ("ru" for Reroror text, else "zh"), tracing the delays in the log.
    static QCoro::Task<> _playPronunciation(QString text);
    static QWidget *_buildFavoriteButton(const DictionaryResultInputs &inputs);
    static QWidget *_buildHeaderActionButton(IconName icon, std::function<void()> action, const QString &name);
    /// The header's copy button ("copyButton"); while the registered controller's copy waits for
    /// its stress lookup, a spinner ("copyBusy") stands in its place.
    static QWidget *_buildCopyButton(const DictionaryResultInputs &inputs);
    static QWidget *playButton(const QString &text, int size);
    static QLabel *bodyText(const QString &text, qreal pixelSize, int weight, const QColor &colour);
    static QWidget *heading(IconName icon, const QString &title);
    static QWidget *card(QWidget *inner, const QString &name);
};

class DictionaryResultWidgetBasicCards {
public:
    static QWidget *_buildMainDefinitionCard(const DictionaryResultInputs &inputs);
    static QWidget *_buildGrammarCard(const DictionaryResultInputs &inputs);
    static QWidget *_buildNormalForms(const DictionaryResultInputs &inputs);
    /// The extra lines of the word report: "查询类型", then "词性" when present.
    static QList<QPair<QString, QVariant>> reportLines(const DictionaryData &entry);
};

class DictionaryResultWidgetContentCards {
public:
    static QWidget *_buildUsageSection(const DictionaryResultInputs &inputs, const QString &title, IconName icon,
        const QList<Example> &items, const QString &name);
    static QWidget *_buildRelatedWordsCard(const DictionaryResultInputs &inputs);
    static QWidget *_buildTextCard(const QString &title, IconName icon, const QString &text, const QString &name);
};

class DictionaryResultWidgetExplanationCards {
public:
    static QStringList _splitToBullets(const QString &text);
    static QWidget *_buildAIExplanationCard(const DictionaryResultInputs &inputs);
    static QWidget *_buildSentenceAnalysisCard(const DictionaryResultInputs &inputs);
    static QWidget *_buildMorphologySection(const DictionaryResultInputs &inputs);
};
