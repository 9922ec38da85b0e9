#pragma once

#include "base/bean/article_model.h"

#include <QPointer>
#include <QWidget>

class GlyphIcon;
class GradientCircle;
class QLabel;
class QSlider;
class ReadingDetailController;
class ReadingProgressBar;

/// The read-aloud panel of the reader: status, progress through the paragraphs, previous
/// paragraph, play / pause / replay, stop and the rate slider. The full layout is the frosted card
/// under the article's header; the compact one sits in the side panel. Keeps no state.
class ReadingControlsWidget : public QWidget {
    Q_OBJECT
public:
    ReadingControlsWidget(
        Article article, bool isTablet, ReadingDetailController *controller, bool isCompact, QWidget *parent = nullptr);

    /// rate × 200 rounded half away from zero, "%" after it, "+" before a value of 0 or more.
    static QString rateLabel(double rate);
    /// (index + 1) / count, within 0…1; 0 without paragraphs.
    static double progressValue(int currentParagraphIndex, int count);

    bool isCompact() const { return m_compact; }
    /// The texts on show: status title, status line, position numbers and rate label.
    QString statusTitle() const;
    QString statusLine() const;
    QString positionText() const;
    QString rateText() const;
    bool showsProgress() const;
    double progress() const;
    /// "play", "pause" or "replay".
    QString playGlyphName() const;
    QSlider *slider() const { return m_slider; }

    void tapPrevious();
    void tapPlay();
    void tapStop();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _buildFull();
    void _buildCompact();
    QWidget *_buildSlider();
    void _sync();

    Article m_article;
    bool m_tablet;
    QPointer<ReadingDetailController> m_controller;
    bool m_compact;
    GlyphIcon *m_statusIcon = nullptr;
    QWidget *m_dot = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_line = nullptr;
    QLabel *m_hint = nullptr;
    QWidget *m_statusRow = nullptr;
    QWidget *m_progressBox = nullptr;
    ReadingProgressBar *m_bar = nullptr;
    QLabel *m_left = nullptr;
    QLabel *m_right = nullptr;
    QLabel *m_position = nullptr;
    GradientCircle *m_play = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_rate = nullptr;
    QWidget *m_statusCard = nullptr;
};
