#pragma once

#include "modules/custom_wordbook/custom_wordbook.h"

#include <QPointer>
#include <QWidget>

class CustomWordbookController;
class QVBoxLayout;
class WordSearchBottomActions;

/// Adds words to `book`: single search or batch input, found words as selectable cards, and the
/// bottom bar that adds the selection. Everything it shows lives in the shared controller, so a
/// later visit (also for another book) shows the same search again.
class WordSearchPage : public QWidget {
    Q_OBJECT
public:
    explicit WordSearchPage(CustomWordbook book, QWidget *parent = nullptr);

    static constexpr int tabletMinWidth = 600;
    static bool usesTabletLayout(int width) { return width > tabletMinWidth; }

    CustomWordbook book;
    bool isTabletLayout() const { return m_tablet; }
    WordSearchBottomActions *bottomActions() const { return m_bottom; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _rebuild();
    QWidget *_spacer();
    void _placeBottomBar();

    QPointer<CustomWordbookController> m_controller;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_content = nullptr;
    WordSearchBottomActions *m_bottom = nullptr;
    bool m_tablet = false;
    bool m_batchShown = false;
};
