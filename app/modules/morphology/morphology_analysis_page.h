#pragma once

#include "utils/morphology_input_formatter.h"

#include "modules/morphology/views/morphology_analysis_widget.h"
#include "widgets/unified_app_bar_button.h"
#include "widgets/unified_search_bar.h"

#include <QPointer>
#include <QWidget>

class MorphologyAnalysisController;
class QBoxLayout;

/// "/morphology-analysis": one word's analysis, as one column (search field above the state
/// area) or, from 901 logical pixels of body width or in a desktop-class window, two panes (search
/// and summary | results). It binds and paints; every request sits in the controller.
class MorphologyAnalysisPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int mobileMaxWidth = 900;
    static constexpr int maxContentWidth = 1400;

    explicit MorphologyAnalysisPage(QWidget *parent = nullptr);

    /// Desktop layout for a body `availableWidth` wide.
    static bool usesDesktopLayout(bool windowIsDesktop, int availableWidth);
    bool isDesktopLayout() const { return m_desktop; }

    UnifiedSearchBar *searchBar() const { return m_searchBar; }
    UnifiedAppBarButton *copyButton() const { return m_copy; }
    UnifiedAppBarButton *helpButton() const { return m_help; }
    /// The section card on show, or null.
    MorphologyAnalysisWidget *analysisWidget() const;
    /// The state area on show (loading strip, result view or an empty view).
    QWidget *stateArea() const { return m_state; }
    QWidget *summaryCard() const { return m_summary; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _makeSearchBar();
    void _rebuildBody();
    void _refresh();
    QWidget *_buildStateArea(bool desktop);
    QWidget *_buildResultView();
    QWidget *_buildSummaryCard();
    void _requery(const QString &word);

    MorphologyAnalysisController *m_controller = nullptr;
    MorphologyInputFormatter m_formatter;
    QPointer<UnifiedSearchBar> m_searchBar;
    QPointer<MorphologyAnalysisWidget> m_widget;
    QPointer<UnifiedAppBarButton> m_copy;
    QPointer<UnifiedAppBarButton> m_help;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_bodyHolder;
    QPointer<QWidget> m_state;
    QPointer<QWidget> m_summary;
    QBoxLayout *m_stateSlot = nullptr;
    QBoxLayout *m_summarySlot = nullptr;
    bool m_desktop = false;
    bool m_built = false;
};
