#pragma once

#include "design/app_icon.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>

#include <optional>

class ProgressSpinner;

/// The wide buttons of the notes section and the note sheet: `tinted` is a faint primary box with
/// a primary glyph and label (create, show more), `filled` the primary colour with a white label
/// (submit), which can show a small white ring instead of its label while busy. A disabled button
/// is drawn at half opacity and takes no tap.
class WordNoteActionButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { tinted, filled };

    WordNoteActionButton(const QString &label, std::optional<IconName> glyph, Kind kind, QWidget *parent = nullptr);

    void setGlyph(std::optional<IconName> glyph);
    /// Busy: the ring replaces the label and taps are ignored.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return { 80, sizeHint().height() }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Kind m_kind;
    std::optional<IconName> m_glyph;
    bool m_busy = false;
    ProgressSpinner *m_spinner = nullptr;
};

/// A snackbar at the bottom in white: a problem on red, a success on the primary colour.
void showWordNoteSnackbar(const QString &title, const QString &message, bool problem);
/// Whether a user is signed in (the sign-in service's flag; false without the service).
bool wordNoteUserSignedIn();
