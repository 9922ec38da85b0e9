#pragma once

#include <QString>
#include <QWidget>

/// The users' own recordings of one word: the learner's own and everybody's.
class WordPronunciationTab : public QWidget {
    Q_OBJECT
public:
    WordPronunciationTab(QString wordId, QString word, QWidget *parent = nullptr);
    QString wordId() const { return m_wordId; }

private:
    QString m_wordId;
};
