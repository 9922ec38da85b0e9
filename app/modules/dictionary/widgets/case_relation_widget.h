#pragma once

#include "framework/observable.h"
#include "modules/dictionary/models/case_relation.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QVBoxLayout;

/// The verb case-relation card of the entry view: follows the registered DictionaryController's
/// `caseRelationResult` and `isLoadingCaseRelation`; takes no room when there is nothing to show.
class CaseRelationWidget : public QWidget {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("CaseRelationWidget");

    explicit CaseRelationWidget(QWidget *parent = nullptr);

    /// The card on show, or null while it takes no room.
    QWidget *card() const { return m_card; }

private:
    void _rebuild();

    QVBoxLayout *m_slot;
    QPointer<QWidget> m_card;
};

/// The self-loading case-relation card of the learning screens for one word: it asks when first
/// shown and again when the word or part of speech changes, and drops answers for an earlier word.
/// Hidden while the study settings turn case relations off (it still asks).
class CaseRelationSimpleWidget : public QWidget {
    Q_OBJECT
public:
    static inline const QString logTag = QStringLiteral("CaseRelationSimpleWidget");

    CaseRelationSimpleWidget(
        QString word, std::optional<QString> partOfSpeech = std::nullopt, QWidget *parent = nullptr);
    ~CaseRelationSimpleWidget() override;

    /// A rebuild of the host with another word or part of speech loads again.
    void setWord(const QString &word, std::optional<QString> partOfSpeech = std::nullopt);
    QString word() const { return m_word; }
    bool isLoading() const { return m_loading; }
    bool hasResult() const { return m_result.has_value(); }
    QWidget *card() const { return m_card; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> _loadCaseRelation();
    void _rebuild();
    bool _settingAllows() const;

    QString m_word;
    std::optional<QString> m_partOfSpeech;
    bool m_loading = false;
    bool m_started = false;
    std::optional<CaseRelationResult> m_result;
    quint64 m_run = 0;
    QVBoxLayout *m_slot;
    QPointer<QWidget> m_card;
    fw::Worker m_settingWatch;
};
