#pragma once

#include <QWidget>

class QVBoxLayout;
class QPushButton;

/// The frame of the book sheets: top corners rounded, a drag handle, a scrolling body and a
/// full-width button that closes the sheet. Follows light and dark mode, on a switch too: the
/// frame draws its surface again, and the sheets' tints below are carried with the tokens.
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
    /// Draws the frame dark or light whatever the app's mode (a sheet over a dark page).
    void setDark(bool dark);

    // The sheets' translucent tints, which the theme carry cannot tell from fixed tints but
    // carries under a frame.
    /// A box or card on the sheet.
    static QColor boxTint(bool dark);
    /// A quoted passage's fill and its edge.
    static QColor quoteTint(bool dark);
    static QColor quoteEdge(bool dark);
    /// A source text's box.
    static QColor sourceFill(bool dark);
    void closeSheet();
    /// The largest share of the window a sheet sized by its content may take (default 0.5).
    void setMaxHeightRatio(double ratio) { m_maxRatio = ratio; }
    QSize sizeHint() const override;

    /// The frame's shape: top corner radius, drag bar size and its room above, a top border.
    struct Look {
        int cornerRadius = 24;
        QSize dragBar{ 46, 4 };
        int dragBarTop = 10;
        bool topBorder = false;
    };
    /// The tool sheets' frame (translate, grammar, read-aloud; the picker without the border).
    static Look toolSheetLook(bool topBorder) { return { 16, { 40, 4 }, 16, topBorder }; }
    void setLook(const Look &look);
    const Look &look() const { return m_look; }
    QWidget *dragBar() const { return m_handle; }

    /// Presents `sheet` on the main window's modal layer (a black barrier at `barrierOpacity`);
    /// false without one.
    static bool present(EpubSheetFrame *sheet, const QString &where, double barrierOpacity = 0.6);
    /// As above, sliding in over `openMs` and out over `closeMs`.
    static bool present(EpubSheetFrame *sheet, const QString &where, double barrierOpacity, int openMs, int closeMs);

protected:
    void paintEvent(QPaintEvent *event) override;
    /// After a theme switch: the frame takes the app's mode. A sheet whose mode also depends on
    /// something else decides it here.
    virtual void followTheme();

private:
    Look m_look;
    QWidget *m_handle = nullptr;
    QVBoxLayout *m_column = nullptr;
    double m_ratio;
    double m_maxRatio = 0.5;
    bool m_dark;
    QVBoxLayout *m_header = nullptr;
    QVBoxLayout *m_body = nullptr;
    QPushButton *m_button = nullptr;
};
