#pragma once

#include "modules/custom_wordbook/custom_wordbook.h"
#include "modules/custom_wordbook/custom_wordbook_controller.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class QVariantAnimation;
class UnifiedAppBarButton;

/// The user's custom wordbooks: create, edit, add words, manage, add to the learning plan and
/// make public or private. Pushed without a route name.
class MyVocabularyPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int minWordsToPublish = 30;
    static constexpr int minWordsToLearn = 20;

    explicit MyVocabularyPage(QWidget *parent = nullptr);

    /// Pushes the page on the navigator.
    static void push();

    /// Grid columns for an available width: width / 400 held to 1..3.
    static int gridColumns(int availableWidth);
    /// Bottom padding of the list: 40 from 800 wide in the tablet layout, else the phone sum.
    static int bottomPadding(int windowWidth, bool tabletLayout, int bottomInset = 0);
    static bool usesTabletLayout(int windowWidth) { return windowWidth > 600; }

    CustomWordbookController *controller() const { return _controller; }
    bool isLoadingBooks() const { return m_isLoadingBooks; }
    QWidget *list() const { return m_list; }

    QCoro::Task<> _loadVocabularyBooks();
    QCoro::Task<> _refreshVocabularyBooks();
    void _showCreateVocabularyDialog();
    void _handleCustomWordbookAction(const QString &action, const CustomWordbook &wordbook);
    void _toggleWordbookVisibility(const CustomWordbook &wordbook);
    QCoro::Task<> _updateWordbookVisibility(CustomWordbook wordbook);
    void _addToLearnPlan(const CustomWordbook &wordbook);
    QCoro::Task<> _performAddToLearnPlan(CustomWordbook wordbook);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildList();
    QWidget *_buildCombinedVocabularyList();
    QWidget *_buildMobileLayout();
    QWidget *_buildTabletLayout();
    QWidget *_buildTabletGrid(int availableWidth);
    QWidget *_buildSectionHeader(const QString &title, int count);
    QWidget *_buildCustomWordbookCard(const CustomWordbook &wordbook);
    QWidget *_buildEmptyView();
    static void openManageWords(const CustomWordbook &wordbook);
    static void pushWordSearch(const CustomWordbook &wordbook);

    QPointer<CustomWordbookController> _controller;
    QVariantAnimation *_refreshAnimationController = nullptr;
    UnifiedAppBarButton *m_refreshButton = nullptr;
    bool m_isLoadingBooks = false;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<QWidget> m_list;
    bool m_tabletLayout = false;
};
