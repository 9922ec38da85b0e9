#pragma once

#include "modules/grammar/views/grammar_view.h"

/// The test of one topic: a start view, then one question at a time with its feedback, then the
/// result of the run finished on this page. All test state lives in the grammar controller.
class GrammarTestPage : public GrammarView {
    Q_OBJECT
public:
    explicit GrammarTestPage(QString topicId, QWidget *parent = nullptr);
    ~GrammarTestPage() override;

    QString topicId() const { return m_topicId; }
    /// The exit dialog of the app bar's "退出测试".
    void _showExitDialog();

    /// The band of a score: label, colour and icon of the result view.
    struct Band {
        QString label;
        QColor colour;
        IconName icon;
    };
    static Band bandFor(double score);

protected:
    QWidget *build() override;

private:
    QWidget *_buildTestStart();
    QWidget *_buildTestContent();
    QWidget *_buildQuestionContent();
    QWidget *_buildProgressIndicator(int k, int n);
    QWidget *_buildQuestionCard(const QString &question);
    QWidget *_buildOptionsList();
    QWidget *_buildOptionItem(int position, const QString &text);
    QWidget *_buildAnswerFeedback();
    QWidget *_buildNextButton();
    QWidget *_buildTestResult();
    /// The start and result views: centred, at most 600 wide on desktop and 500 on tablet.
    QWidget *narrowColumn(QWidget *content);

    QString m_topicId;
    bool m_finishedHere = false;
};
