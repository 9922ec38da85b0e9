#pragma once

#include <QStringList>
#include <QWidget>

class QPushButton;

/// The legal notice of the radio feature: seven clause sections and the user's confirmation.
/// Shown only on request; it records nothing.
class RadioLegalDisclaimerDialog : public QWidget {
    Q_OBJECT
public:
    struct Section {
        QString title;
        QColor colour;
        QStringList clauses;
    };
    static QList<Section> sections();
    static inline const QString confirmText = QStringLiteral("我已知晓并承诺");

    explicit RadioLegalDisclaimerDialog(int maxHeight = 640, QWidget *parent = nullptr);

    /// Opens the dialog on the main window (a tap outside closes it too); null without a window.
    static RadioLegalDisclaimerDialog *show();
    using QWidget::show;

    QPushButton *confirmButton() const { return m_confirm; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *m_confirm = nullptr;
};
