#pragma once

#include <QWidget>

class LoadingAnimation;
class QLabel;

/// Covers a web page while it loads: the loading indicator, the per-cent figure, a thin bar
/// filled to it (primary to secondary colour) and "正在加载资源...", on a veil of the page's
/// background colour.
class WebLoadingOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int barWidth = 200;
    static constexpr int barHeight = 4;
    static constexpr int percentSize = 20;
    static constexpr qreal darkVeilOpacity = 0.7;
    static constexpr qreal lightVeilOpacity = 0.9;
    static inline const QString loadingText = QStringLiteral("正在加载资源...");

    explicit WebLoadingOverlay(QWidget *parent = nullptr);

    /// 0 to 100; values outside are clamped.
    void setProgress(int percent);
    int progress() const { return m_progress; }

    QString percentText() const;
    LoadingAnimation *indicator() const { return m_indicator; }
    /// The bar, in this widget's coordinates, and how much of it is filled.
    QRect barRect() const;
    int filledWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();

    int m_progress = 0;
    // Children of this overlay.
    LoadingAnimation *m_indicator = nullptr;
    QLabel *m_percent = nullptr;
    QWidget *m_bar = nullptr;
    QLabel *m_text = nullptr;
};
