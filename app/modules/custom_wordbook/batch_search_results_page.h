#pragma once

#include "modules/custom_wordbook/custom_wordbook_controller.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QVBoxLayout;
class QLabel;

/// The outcome of one batch search for a wordbook: it runs the shared batch search on opening,
/// keeps its own copy of the results and its own selection (by object identity), and hands the
/// chosen words to the shared add before it returns.
class BatchSearchResultsPage : public QWidget {
    Q_OBJECT
public:
    BatchSearchResultsPage(QString wordbookId, QString wordbookTitle, QStringList words, QWidget *parent = nullptr);

    QString wordbookId;
    QString wordbookTitle;
    QStringList words;

    const QList<WordRef> &results() const { return m_results; }
    const QList<WordRef> &selection() const { return m_selection; }
    bool isBusy() const { return m_loading; }

    void _toggleWordSelection(const WordRef &word);
    void _toggleSelectAll();
    QCoro::Task<> _addSelectedWords();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> _performBatchSearch();
    void _setLoading(bool loading);
    void _rebuild();
    void _paintSelection();
    void _placeConfirm();

    QPointer<CustomWordbookController> m_controller;
    QList<WordRef> m_results;
    QList<WordRef> m_selection;
    bool m_loading = false;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_chip = nullptr;
    QLabel *m_chipLabel = nullptr;
    QWidget *m_confirm = nullptr;
    QLabel *m_confirmLabel = nullptr;
};
