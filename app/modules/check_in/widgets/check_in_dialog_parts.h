#pragma once

#include "design/icon_name.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class GlyphButton;
class QVBoxLayout;

/// The common frame of the check-in dialogs: a card of at most 340 × 600 (dark in the dark theme),
/// a header with the title and a close button, the content in a scrolling area, then the primary
/// button or an empty gap.
class CheckInBaseDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 340;
    static constexpr int maxHeight = 600;

    CheckInBaseDialog(
        const QString &title, QList<QWidget *> content, QWidget *primaryButton = nullptr, QWidget *parent = nullptr);

    const QString title;
    /// Adds a view at the end of the content.
    void addContent(QWidget *view);
    /// Closes the overlay showing this dialog.
    void closeDialog();
    GlyphButton *closeButton() const { return m_close; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    GlyphButton *m_close = nullptr;
    QWidget *m_scroll = nullptr;
    QWidget *m_content = nullptr;
};

/// A tinted row: an icon badge, the label, and the value in semi-bold; a thin border when highlighted.
class DialogInfoRow : public QWidget {
    Q_OBJECT
public:
    DialogInfoRow(const QString &label, const QString &value, IconName icon, const QColor &color,
        bool highlighted = false, QWidget *parent = nullptr);
    const QString label;
    const QString value;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    bool m_highlighted;
};

/// A tappable card: a round icon badge, a bold title over a smaller subtitle, a forward arrow.
class DialogOptionCard : public QWidget {
    Q_OBJECT
public:
    DialogOptionCard(const QString &title, const QString &subtitle, IconName icon, const QColor &color,
        std::function<void()> onTap, QWidget *parent = nullptr);
    const QString title;
    void tap();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor m_color;
    std::function<void()> m_onTap;
};

/// A full-width rounded button, 48 high, white bold text on `color`, an optional leading icon.
class DialogPrimaryButton : public QAbstractButton {
    Q_OBJECT
public:
    DialogPrimaryButton(const QString &text, std::function<void()> onPressed, std::optional<IconName> icon = {},
        std::optional<QColor> color = {}, QWidget *parent = nullptr);
    QColor fill() const { return m_color; }
    QSize sizeHint() const override { return { CheckInBaseDialog::maxWidth - 40, 48 }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<IconName> m_icon;
    QColor m_color;
};
