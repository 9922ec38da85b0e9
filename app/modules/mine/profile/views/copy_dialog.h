#pragma once

#include <QWidget>

/// The dialog that shows one value to copy: "复制" and the label as title, the value in a
/// selectable monospace box, "取消" and "复制" (which puts the value on the clipboard).
class CopyDialog : public QWidget {
    Q_OBJECT
public:
    CopyDialog(const QString &label, const QString &value, QWidget *parent = nullptr);

    QString value() const { return m_value; }
    QSize sizeHint() const override;

    /// Presents the dialog on the main window's modal layer.
    static void present(const QString &label, const QString &value);

Q_SIGNALS:
    void copyRequested();
    void cancelled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_value;
};
