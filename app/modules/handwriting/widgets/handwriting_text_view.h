#pragma once

#include "modules/handwriting/handwriting_controller.h"

#include <QTextDocument>
#include <QWidget>

/// The paper text of the generator: wrapped to the width, as high as the text, in the chosen
/// face, size, ink, letter spacing and line height, on no background of its own (the capture
/// region, so the exported picture is the glyphs alone).
class HandwritingTextView : public QWidget {
    Q_OBJECT
public:
    explicit HandwritingTextView(QWidget *parent = nullptr);
    void setContent(const QString &text, const HandwritingTextStyle &style);
    QString text() const { return m_text; }
    QFont textFont() const { return m_document.defaultFont(); }
    /// The baseline of each laid-out line, top to bottom, in the widget's coordinates.
    QList<qreal> baselines() const;
    /// The distance between two lines: the font size times the line height.
    qreal linePitch() const { return m_style.fontSize * m_style.lineHeight; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _layout();

    QString m_text;
    HandwritingTextStyle m_style;
    mutable QTextDocument m_document;
};
