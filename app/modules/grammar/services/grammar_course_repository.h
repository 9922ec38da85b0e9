#pragma once

#include "modules/grammar/models/grammar_topic.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

/// The grammar course's data: topic files (topics/<Builder>.json), example-list files
/// (examples/<Class>.json) and rule-list files (rules/<Class>.json) under one folder (the built-in
/// resources ":/grammar_course" in the app).
///
/// Every file is parsed once, on first use, into immutable records; every call returns a new list
/// (its records share their text until someone changes a copy). A file that is missing or breaks
/// the format is left out whole with one log line: its topics or lists are absent. A topic naming
/// a list that is not there gets no examples or rules and one log line. UI thread only, but for the
/// reading `preload` hands to a worker.
class GrammarCourseRepository {
public:
    static inline const QString builtInRoot = QStringLiteral(":/grammar_course");

    enum class FileState { loaded, absent, broken };
    struct FileReport {
        QString file; ///< relative to the root, "topics/base.json"
        FileState state = FileState::absent;
        QString error;
    };

    explicit GrammarCourseRepository(QString root = builtInRoot);

    /// The repository the holder classes read. Tests point it at a fixture folder; empty: built in.
    static GrammarCourseRepository &instance();
    static void useRootForTests(const QString &root);

    /// Reads the whole course of `instance()` on a worker ahead of its first use, so the grammar
    /// page does not parse it while it is built; the result is taken on the UI thread unless a use
    /// read the course meanwhile or the repository was replaced. Log lines come as a use's would.
    static QCoro::Task<> preload();

    /// Every file the course is made of, relative to the root, in catalogue order of their use.
    static const QStringList &topicFiles();
    static const QStringList &exampleFiles();
    static const QStringList &ruleFiles();

    /// The topics of a topic file, by its builder name ("base", "AdvancedGrammarTopics").
    QList<GrammarTopic> topics(const QString &builder);
    /// An example or rule list by "<Class>.<operation>"; empty when it is not there.
    QList<GrammarExample> examples(const QString &list);
    QList<GrammarRule> rules(const QString &list);
    bool hasExamples(const QString &list);
    bool hasRules(const QString &list);
    /// The topic id each list was written for ("<Class>.<operation>" → id).
    QString listTopicId(const QString &list);
    /// The names of the lists a file holds, in file order.
    QStringList listsOf(const QString &file);

    /// What became of one file (known or not).
    FileReport report(const QString &file);
    /// References a topic made to a list that is not there, "<file>: <topic id> → <list>".
    QStringList danglingReferences();

private:
    void load();
    void loadListFile(const QString &file, bool examples);
    void loadTopicFile(const QString &file);
    QByteArray read(const QString &file, QString &error) const;

    QString m_root;
    bool m_loaded = false;
    QHash<QString, FileReport> m_reports;
    QHash<QString, QList<GrammarTopic>> m_topics;
    QHash<QString, QList<GrammarExample>> m_examples;
    QHash<QString, QList<GrammarRule>> m_rules;
    QHash<QString, QString> m_listTopic;
    QHash<QString, QStringList> m_fileLists;
    QStringList m_dangling;
};
