#pragma once

#include "modules/book_resources/controllers/book_resource_detail_controller.h"
#include "modules/book_resources/models/book_resource_models.h"

#include <QPointer>
#include <QWidget>

class BookResourceDownloadButton;
class BookResourceInfoCard;
class BookResourceDetailSection;
class QScrollArea;
class QVBoxLayout;

/// The detail screen of one book file: info card, detail section and disclaimer (side by side
/// when wide), the fixed download bar, and the report flag in the app bar.
class BookResourceDetailPage : public QWidget {
    Q_OBJECT
public:
    /// Wider than this (and wider than high) shows two panes.
    static constexpr int wideMinWidth = 700;

    /// Registers the entry's BookResourceDetailController in the route being built (released
    /// with it) and returns the page.
    static BookResourceDetailPage *withResource(const BookResourceResponse &resource);

    explicit BookResourceDetailPage(BookResourceDetailController *controller, QWidget *parent = nullptr);

    BookResourceDetailController *controller() const { return m_controller; }
    bool isWideLayout() const { return m_wide; }
    BookResourceDownloadButton *downloadBar() const { return m_bar; }
    BookResourceInfoCard *infoCard() const { return m_info; }
    BookResourceDetailSection *detailSection() const { return m_section; }
    /// The app bar's flag button ("举报资源").
    QWidget *reportButton() const { return m_report; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildContent();
    bool wantsWide() const;
    static QScrollArea *scrollColumn(const QList<QWidget *> &widgets);

    QPointer<BookResourceDetailController> m_controller;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_report = nullptr;
    BookResourceDownloadButton *m_bar = nullptr;
    BookResourceInfoCard *m_info = nullptr;
    BookResourceDetailSection *m_section = nullptr;
    bool m_wide = false;
    bool m_built = false;
};
