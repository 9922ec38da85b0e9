#pragma once

#include <QList>
#include <QWidget>

/// Lays its children out left to right at their size hints, starting a new line when the next
/// one would not fit; its height follows its width.
class WrapRow : public QWidget {
    Q_OBJECT
public:
    WrapRow(int horizontalSpacing, int verticalSpacing, QWidget *parent = nullptr);

    /// Adds `child` (owned) at the end.
    void addWidget(QWidget *child);
    /// At most `count` children a line (0: as many as fit, the default).
    void setMaxPerLine(int count);
    QList<QWidget *> items() const { return m_items; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    /// Places the children for `width` when `apply`; returns the height they need.
    int arrange(int width, bool apply) const;

    int m_hSpacing;
    int m_vSpacing;
    int m_maxPerLine = 0;
    QList<QWidget *> m_items;
};
