#pragma once

#include <QWidget>

class QVBoxLayout;
class QPushButton;

/// The frame of the book sheets: top corners rounded, a drag handle, a scrolling body and a
/// full-width button that closes the sheet. Follows light and dark mode.
class EpubSheetFrame : public QWidget {
    Q_OBJECT
public:
    /// `heightRatio` of the window the sheet takes; `buttonText` empty: no button.
    EpubSheetFrame(double heightRatio, const QString &buttonText, QWidget *parent = nullptr);

    /// Widgets added above the scrolling body (a header).
    QVBoxLayout *header() const { return m_header; }
    QVBoxLayout *body() const { return m_body; }
    QPushButton *button() const { return m_button; }
    bool dark() const { return m_dark; }
    void closeSheet();
    /// The largest share of the window a sheet sized by its content may take (default 0.5).
    void setMaxHeightRatio(double ratio) { m_maxRatio = ratio; }
    QSize sizeHint() const override;

    /// Presents `sheet` on the main window's modal layer (a black barrier at `barrierOpacity`);
    /// false without one.
    static bool present(EpubSheetFrame *sheet, const QString &where, double barrierOpacity = 0.6);
    /// As above, sliding in over `openMs` and out over `closeMs`.
    static bool present(EpubSheetFrame *sheet, const QString &where, double barrierOpacity, int openMs, int closeMs);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_ratio;
    double m_maxRatio = 0.5;
    bool m_dark;
    QVBoxLayout *m_header = nullptr;
    QVBoxLayout *m_body = nullptr;
    QPushButton *m_button = nullptr;
};
