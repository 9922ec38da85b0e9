#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

/// One review stage of the memory-curve panel: a rounded chip tinted with the stage's colour,
/// a dot of that colour and the text "<interval>: <description>".
class MemoryStageChip : public QWidget {
    Q_OBJECT
public:
    MemoryStageChip(QString interval, QString description, QColor colour, bool isDark, QWidget *parent = nullptr);

    QString text() const { return m_interval + QStringLiteral(": ") + m_description; }
    QColor colour() const { return m_colour; }
    QColor textColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont textFont() const;

    QString m_interval;
    QString m_description;
    QColor m_colour;
    bool m_dark;
};
