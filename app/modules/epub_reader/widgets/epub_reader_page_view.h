#pragma once

#include "modules/epub_reader/models/epub_page_model.h"

#include <QPointer>
#include <QWidget>

class EpubReaderViewController;
class EpubReaderPageContent;
class QLabel;

/// One page of the reader as the paged view shows it: padded by the page margin, the chapter
/// title when the page carries it, the text, and the page number while the bars are hidden.
class EpubReaderPageView : public QWidget {
    Q_OBJECT
public:
    EpubReaderPageView(int pageIndex, QWidget *parent = nullptr);

    int pageIndex() const { return m_index; }
    EpubReaderPageContent *content() const { return m_content; }
    /// "i/n" while the footer shows, else empty.
    QString footerText() const;
    bool footerVisible() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    QPointer<EpubReaderViewController> m_controller;
    int m_index;
    std::optional<EpubPageModel> m_page;
    EpubReaderPageContent *m_content = nullptr;
};
