#pragma once

#include <QWidget>

class QVBoxLayout;

/// The card of the handwriting pages' bottom sheets and popovers: rounded top corners, an optional
/// drag handle, a bold title and the content below it. Dark or light from the theme.
class HandwritingSheet : public QWidget {
    Q_OBJECT
public:
    HandwritingSheet(const QString &title, qreal radius, bool handle, qreal titleSize, QWidget *parent = nullptr);
    QVBoxLayout *content() const { return m_content; }
    /// Shows `sheet` as a modal bottom sheet of the current window; it closes when dismissed.
    static void present(HandwritingSheet *sheet, const QString &where);
    /// Closes the sheet that holds `widget`.
    static void closeFor(QWidget *widget);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
    bool m_handle;
    QVBoxLayout *m_content = nullptr;
};
