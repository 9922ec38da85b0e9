#pragma once

#include "modules/grammar/models/grammar_topic.h"
#include "modules/grammar/views/grammar_view.h"

/// The entry screen of the grammar course ("/grammar"): statistics, category filter, the topic
/// cards and the floating button that tests all grammar. Wide windows (600 and up) put the
/// statistics, categories and progress in a left panel.
class GrammarPage : public GrammarView {
    Q_OBJECT
public:
    explicit GrammarPage(QWidget *parent = nullptr);

    /// Opens the search dialog (the app bar's search button).
    void _showSearchDialog();
    /// The floating button's action: the comprehensive set on a pushed test page.
    void testAllGrammar();

protected:
    QWidget *build() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_buildContent();
    QWidget *_buildTopicsGrid();
    QWidget *_buildEmptyState();
    QWidget *_buildCustomFloatingButton();
    QWidget *_buildStatisticsHeader();
    QWidget *_buildStatisticsSection();
    QWidget *_buildStatCard(const QString &label, const QString &value, IconName icon, const QColor &colour);
    QWidget *_buildCategoryTabs();
    QWidget *_buildCategorySection();
    QWidget *_buildCategoryButton(const QString &key, bool vertical);
    QWidget *_buildTopicCard(const GrammarTopic &topic, int indexInAll);
    QWidget *_buildLeftPanel();
    QWidget *_buildProgressSection();
    void placeFloatingButton();

    QPointer<QWidget> m_fab;
    int m_builtWidth = -1;
};
