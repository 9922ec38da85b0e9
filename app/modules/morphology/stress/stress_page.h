#pragma once

#include "modules/morphology/stress/views/gramota_web_view_widget.h"
#include "widgets/unified_app_bar_button.h"
#include "widgets/unified_search_bar.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QWidget>

class QBoxLayout;
class StressController;

/// "/stress": the input card (and, in the wide layout, the recent queries) beside or above the
/// content area with its two tabs, results and the reference portal. It binds and paints; every
/// request, sound and copy sits in the controller.
class StressPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxBodyWidth = 1200;
    static constexpr int narrowMaxWidth = 800;

    explicit StressPage(QWidget *parent = nullptr);

    static bool usesWideLayout(bool windowIsDesktop, int bodyWidth);
    bool isWideLayout() const { return m_wide; }

    UnifiedSearchBar *searchBar() const { return m_searchBar; }
    UnifiedAppBarButton *historyButton() const { return m_historyButton; }
    /// The portal tab's view, made when the tab is first shown; it lives as long as the page.
    GramotaWebViewWidget *portal() const { return m_portal; }
    QWidget *contentArea() const { return m_content; }
    /// Opens the history sheet (the app-bar action).
    void showHistorySheet();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _makeSearchBar();
    void _parkPortal();
    void _rebuildBody();
    void _refresh();
    QWidget *_buildInputCard();
    QWidget *_buildHistoryCard();
    QWidget *_buildContent();
    QWidget *_buildResults();

    StressController *m_controller = nullptr;
    QPointer<UnifiedSearchBar> m_searchBar;
    QPointer<UnifiedAppBarButton> m_historyButton;
    QPointer<GramotaWebViewWidget> m_portal;
    QPointer<QHBoxLayout> m_bodyRow;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_content;
    QBoxLayout *m_contentSlot = nullptr;
    QBoxLayout *m_historySlot = nullptr;
    bool m_wide = false;
    bool m_built = false;
};
