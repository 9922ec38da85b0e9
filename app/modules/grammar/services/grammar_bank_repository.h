#pragma once

#include "base/json.h"
#include "modules/grammar/models/grammar_question.h"
#include "modules/grammar/services/grammar_bank_validator.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// The question banks' data: the manifest "bank_shapes.json", one file per bank class (its
/// dispatch rows, entry functions or generators) and one file per question list, all read from
/// one folder (the built-in resources ":/grammar_banks" in the app).
///
/// Every file is parsed once, on first use, into immutable records; every call returns a new list.
/// A list the manifest marks pending answers empty. A file that cannot be read answers empty and a
/// question that breaks a rule is left out; both are logged. UI thread only.
class GrammarBankRepository {
public:
    static inline const QString builtInRoot = QStringLiteral(":/grammar_banks");

    explicit GrammarBankRepository(QString root = builtInRoot);

    /// The repository the banks read. Tests point it at a fixture folder; empty: the built-in data.
    static GrammarBankRepository &instance();
    static void useRootForTests(const QString &root);

    /// The list of the first dispatch row of `bank` whose topic id equals `topicId` (exact).
    GrammarQuestionList dispatch(const QString &bank, const QString &topicId);
    /// The list an entry function of `bank` returns.
    GrammarQuestionList function(const QString &bank, const QString &name);
    /// The generators of `bank`, in the order their entry joins them.
    QStringList generatorNames(const QString &bank);
    /// What `generator` builds for `topicId`: the list of its first row naming the id, each
    /// question carrying `topicId`.
    GrammarQuestionList generate(const QString &bank, const QString &generator, const QString &topicId);
    /// How many questions a generator bank's entry keeps at most (0: no limit stated).
    int entryLimit(const QString &bank);
    /// The built-in fall-back questions for `topicId` (its table row, else the default sample),
    /// each carrying `topicId`.
    GrammarQuestionList fallback(const QString &topicId);

    /// The questions of a present list; empty for a pending, unknown or unreadable one.
    GrammarQuestionList list(const QString &name);

    /// Every list of the manifest, in its order.
    QStringList listNames();
    bool isPending(const QString &name);
    /// The manifest entry of a list with its bank's "bankRules" under it (null when there is none).
    Json shape(const QString &name);

    /// Reads every file and checks all of it: the manifest, the bank files, each list against the
    /// global rules and its shape, files the manifest does not know. Logs nothing.
    QList<GrammarBankProblem> validateAll();

private:
    struct LoadedList {
        GrammarQuestionList questions;
        QList<GrammarBankProblem> problems;
    };

    const Json &manifest();
    const Json &bankFile(const QString &bank);
    const LoadedList &loaded(const QString &name);
    QString pathOf(const QString &relative) const;
    std::optional<Json> readJson(const QString &relative, QList<GrammarBankProblem> &problems) const;
    void log(const QString &file, const QList<GrammarBankProblem> &problems) const;

    QString m_root;
    std::optional<Json> m_manifest;
    QList<GrammarBankProblem> m_manifestProblems;
    QHash<QString, Json> m_banks;
    QHash<QString, LoadedList> m_lists;
};
