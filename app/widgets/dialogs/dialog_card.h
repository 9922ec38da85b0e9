#pragma once

#include "design/dialog_palette.h"

#include <QWidget>

class DialogButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

/// The base of the confirmation dialogs: a centred, rounded card with a soft shadow, a column
/// for the content and a row of two equal buttons (cancel left, confirm right).
///
/// Enter presses the focused button, or confirm when no button has focus; other keys (Esc)
/// go on to the window, which dismisses the overlay.
class DialogCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 360;
    static constexpr qreal cardRadius = 20;
    /// Inner padding of the card around its content.
    static constexpr int contentPadding = 24;

    QRect cardRect() const;
    const DialogPalette &dialogPalette() const { return m_palette; }
    DialogButton *cancelButton() const { return m_cancel; }
    DialogButton *confirmButton() const { return m_confirm; }
    /// Disables both buttons (a confirmation being stored).
    void setBusy(bool busy);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void confirmed();
    void cancelled();

protected:
    /// `topOverhang`: room above the card for a badge that sits on its top edge.
    DialogCard(const DialogPalette &palette, int topOverhang, QWidget *parent = nullptr);

    QVBoxLayout *column() const { return m_column; }
    /// A word-wrapped plain-text label of the card in `colour`.
    static QLabel *textLabel(const QString &text, const QString &name, int pixelSize, int weight, const QColor &colour,
        Qt::Alignment alignment = Qt::AlignCenter);
    /// Adds the button row at the bottom of the column; call once, after the content.
    void addButtons(DialogButton *cancel, DialogButton *confirm);
    int shadowReach() const { return m_reach; }
    int topOverhang() const { return m_overhang; }

    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    DialogPalette m_palette;
    int m_overhang;
    int m_reach;
    QVBoxLayout *m_column = nullptr;
    DialogButton *m_cancel = nullptr; ///< child of the card
    DialogButton *m_confirm = nullptr;
};
