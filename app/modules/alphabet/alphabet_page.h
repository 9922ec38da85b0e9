#pragma once

#include <QPointer>
#include <QWidget>

class AlphabetController;
class QVBoxLayout;

/// The screen of "/alphabet": the letter grid of the current filter and, on large screens, a
/// side panel with the letter statistics, the category filter and the progress box. A tapped card
/// makes its letter current and opens the letter's detail page; the app-bar button opens the
/// settings drawer.
class AlphabetPage : public QWidget {
    Q_OBJECT
public:
    explicit AlphabetPage(QWidget *parent = nullptr);

    /// Columns of the grid for a page `width` logical pixels wide: 8, 6 or 4.
    static int columnsFor(int width);
    int columnCount() const { return m_columns; }
    bool showsSidePanel() const { return m_sidePanel; }
    /// Opens the drawer with the alphabet settings card.
    void openSettingsDrawer();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleRebuild();
    void rebuild();
    QWidget *buildGrid(int width);
    QWidget *buildLeftPanel(int panelWidth);

    QPointer<AlphabetController> m_controller;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    int m_columns = 0;
    QString m_builtFilter;
    int m_builtWidth = -1;
    bool m_sidePanel = false;
    bool m_rebuildQueued = false;
};
