#pragma once

#include "design/icon_name.h"

#include <QColor>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class FeedbackSubmitButton;

/// The frame both feedback sheets share: top corners rounded (24), a drag handle, the title row
/// (icon tile, title, optional subtitle), a scrolling body with 24 px side margins, and the
/// full-width submit button at the end of the body.
class FeedbackSheetFrame : public QWidget {
    Q_OBJECT
public:
    FeedbackSheetFrame(QColor accent, IconName icon, const QString &title, const QString &subtitle,
                       const QString &submitLabel, QWidget *parent = nullptr);

    QColor accent() const { return m_accent; }
    FeedbackSubmitButton *submitButton() const { return m_submit; }

    /// A section heading (16, bold), with an optional red "*".
    QLabel *addHeading(const QString &text, bool required = false);
    void addBodyWidget(QWidget *widget, int spacingBefore = 12);
    /// Closes the sheet's overlay, if it is still shown.
    void closeSheet();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_accent;
    QVBoxLayout *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
    FeedbackSubmitButton *m_submit = nullptr;
};

/// A rounded card with a 1.5 px border of `accent` at 20% and a faint fill (white at 5% in dark
/// mode, the accent at 8% in light mode); holds its own layout.
class FeedbackAccentCard : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackAccentCard(QColor accent, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_accent;
};
