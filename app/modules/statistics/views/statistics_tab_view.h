#pragma once

#include <QPointer>
#include <QWidget>

class LearningStatisticsController;
class QVBoxLayout;

/// The statistics tab: loading, error and empty views, else the cards in the phone layout (a
/// window under 600 px) or the two-column large layout.
class StatisticsTabView : public QWidget {
    Q_OBJECT
public:
    static constexpr int largeFrom = 600;
    static constexpr int desktopFrom = 1200;

    explicit StatisticsTabView(QWidget *parent = nullptr);

    bool largeLayout() const { return m_large; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    int windowWidth() const;
    QWidget *buildPhoneLayout();
    QWidget *buildLargeLayout();

    QPointer<LearningStatisticsController> m_controller;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_view = nullptr;
    bool m_large = false;
    bool m_dark = false;
};
