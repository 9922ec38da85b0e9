#pragma once

#include "modules/epub_reader/widgets/epub_sheet_frame.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QPointer>

class QSlider;
class QPushButton;
class EpubReaderViewController;

/// A circle of one background preset: ring, shadow and tick when it is the current colour.
class EpubBackgroundPresetCircle : public QAbstractButton {
    Q_OBJECT
public:
    EpubBackgroundPresetCircle(QColor colour, QWidget *parent = nullptr);
    QColor colour() const { return m_colour; }
    void setSelected(bool selected);
    bool selected() const { return m_selected; }
    /// Black on a light preset, white on a dark one (WCAG relative luminance above 0.5).
    QColor tickColour() const;
    QSize sizeHint() const override { return { 52, 52 }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
    bool m_selected = false;
};

/// The reader's settings sheet: it shows and changes the reader controller's settings, each change
/// taking effect at once; it holds no state of its own.
class EpubReaderSettingsPanel : public EpubSheetFrame {
    Q_OBJECT
public:
    struct Preset {
        QString name;
        QRgb argb;
    };
    static const QList<Preset> &backgroundPresets();
    /// WCAG 2.0 relative luminance of `colour`.
    static double relativeLuminance(const QColor &colour);

    explicit EpubReaderSettingsPanel(QWidget *parent = nullptr);

    /// Opens the panel over the reader on a lightly dimmed page.
    static void show();
    /// Tall enough for the whole content; the modal layer caps it and the body scrolls.
    QSize sizeHint() const override;

    QSlider *fontSizeSlider() const { return m_fontSlider; }
    QSlider *lineHeightSlider() const { return m_lineSlider; }
    const QList<EpubBackgroundPresetCircle *> &presetCircles() const { return m_presets; }
    /// The fifth circle: the colour picker.
    QPushButton *pickerButton() const { return m_picker; }
    /// "左右翻页", "仿真翻页", "上下滚动".
    const QList<QPushButton *> &turnSegments() const { return m_turnSegments; }
    /// "无操作", "快速翻译", "抽屉查词".
    const QList<QPushButton *> &wordSegments() const { return m_wordSegments; }
    /// "重新加载并分页", "自定义背景图", "恢复默认设置".
    const QList<QPushButton *> &tiles() const { return m_tiles; }

    /// Dark in dark mode and over a dark page.
    bool wantsDark() const;

protected:
    /// Built again in the brightness the switch leaves: the carry took its colours to the app's
    /// new theme, which over a dark page is not the panel's.
    void followTheme() override;

private:
    /// Builds the body in the frame's brightness.
    void populate();
    /// Builds the body again when the page's brightness no longer matches it (`always`: anyway).
    void followBrightness(bool always = false);
    void sync();
    void sliderMoved(QSlider *slider);
    void sliderDone();
    void chooseTurnMode(int mode);
    static void styleSegment(QPushButton *b, bool selected, bool dark);

    QPointer<EpubReaderViewController> m_controller;
    QSlider *m_fontSlider = nullptr;
    QSlider *m_lineSlider = nullptr;
    QList<EpubBackgroundPresetCircle *> m_presets;
    QPushButton *m_picker = nullptr;
    QList<QPushButton *> m_turnSegments;
    QList<QPushButton *> m_wordSegments;
    QList<QPushButton *> m_tiles;
};
