#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class TranslateController;

/// The grammar check under a translation into Reroror: a loading panel while it runs, then the
/// scores, the first five errors, the corrected text, the comment and the suggestions. Takes no
/// space while there is nothing to show. Rebuilt on each change of the check or the theme.
class TranslateGrammarCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int listedErrors = 5;
    static constexpr int loadingEnterMs = 400;
    static constexpr int resultEnterMs = 500;

    enum class Shows { nothing, loading, result };

    explicit TranslateGrammarCard(TranslateController &controller, QWidget *parent = nullptr);
    Shows shows() const { return m_shows; }
    /// The copy chip of the corrected-text section, or null.
    QWidget *copyChip() const { return m_copy; }
    /// The loading panel or result card shown now, or null.
    QWidget *shownPanel() const;

private:
    void _rebuild();
    QWidget *_buildResult();

    QPointer<TranslateController> m_controller;
    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_copy;
    Shows m_shows = Shows::nothing;
    bool m_built = false;
};
