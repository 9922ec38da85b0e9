#pragma once

#include "modules/dictionary/widgets/dictionary_result_widget.h"
#include "modules/dictionary/widgets/qianyix_webview_widget.h"

#include <QPointer>
#include <QWidget>

class DictionaryController;
class QStackedLayout;
class QVBoxLayout;
class SearchBarWidget;
class UnifiedAppBarButton;

/// The dictionary screen (route "/dictionary" and the home screen's fourth tab): app bar with
/// back/forward, history and help, the search section, and a content area chosen from the
/// controller's state (welcome view, loading, no result, entry, or the tab bar over the entry and
/// the two web dictionaries). It keeps no state of its own.
class DictionaryPage : public QWidget {
    Q_OBJECT
public:
    explicit DictionaryPage(QWidget *parent = nullptr);
    ~DictionaryPage() override;

    /// The view the content area shows.
    enum class View { empty, initial, loading, noResult, entry, tabs };
    View view() const { return m_view; }
    SearchBarWidget *searchBar() const { return m_searchBar; }
    DictionaryResultWidget *resultWidget() const { return m_result; }
    QianyiXWebViewWidget *webView() const { return m_web; }
    /// Labels of the tab bar's buttons on show, in order.
    QStringList tabLabels() const;
    /// How far each tab shows the highlight: 0 plain, 1 selected, between while it blends.
    QList<qreal> tabHighlights() const;
    UnifiedAppBarButton *backButton() const { return m_back; }
    UnifiedAppBarButton *forwardButton() const { return m_forward; }

    static View chooseView(bool showingResults, bool initial, bool anyWebTab, bool searching, bool hasEntry);

    void openHistory();
    void openHelp();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _refresh();
    QWidget *_buildInitialView();
    QWidget *_buildLoadingView();
    QWidget *_buildNoResultView();
    /// `shown`: the highlights of the bar this one replaces, taken up and blended on.
    QWidget *_buildTabBar(const QList<qreal> &shown);
    void _buildTabContent(QVBoxLayout *into);
    void _ensureResultWidget();

    DictionaryController *m_controller;
    SearchBarWidget *m_searchBar;
    UnifiedAppBarButton *m_back;
    UnifiedAppBarButton *m_forward;
    QVBoxLayout *m_content;
    QPointer<DictionaryResultWidget> m_result;
    QPointer<QianyiXWebViewWidget> m_web;
    QPointer<QWidget> m_tabBar;
    QPointer<QWidget> m_tabsBox;
    int m_tabBarIndex = -1;
    View m_view = View::empty;
    QString m_builtKey;
};
