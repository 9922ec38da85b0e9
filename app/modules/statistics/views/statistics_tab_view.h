#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

class FadeInAnimation;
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
    /// A goal row's bar fill for its percentage: clamped to 0..200 and over 100, so 100 and more
    /// fill it; nothing when not positive.
    static double goalFraction(double percent);
    /// One growth row: an icon and the label, the value with one decimal and "%" (up arrow in
    /// green from 0, down arrow in red below), or a dash and "--" without a value.
    static QWidget *_buildGrowthRow(bool dark, const QString &label, std::optional<double> value, const QColor &colour);
    /// The phone layout's appear animation, which runs once per card.
    FadeInAnimation *fadeIn() const { return m_fade; }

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
    FadeInAnimation *m_fade = nullptr;
    bool m_large = false;
    bool m_dark = false;
};
