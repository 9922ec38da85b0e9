#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class EpubReaderViewController;

/// The text of one page, drawn by the reader's text engine in the body style, so it lies exactly
/// as the pagination measured it. This is the plain form: selection, notes and the word actions
/// come on top of it.
class EpubReaderPageContent : public QWidget {
    Q_OBJECT
public:
    EpubReaderPageContent(QString text, int startOffset, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    int startOffset() const { return m_startOffset; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<EpubReaderViewController> m_controller;
    QString m_text;
    int m_startOffset;
};
