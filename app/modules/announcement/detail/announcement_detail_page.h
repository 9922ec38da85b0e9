#pragma once

#include "framework/route_page.h"

#include <QPointer>
#include <QWidget>

class AnnouncementDetailController;
class MarkdownView;
class QVBoxLayout;

/// The page of "/announcementDetail/:id": the announcement's title and age, its Markdown body
/// and a card that opens customer service. Wide (more than 700 and wider than high) the title
/// and service cards stand in a 320 column beside the body. A successful load marks the
/// announcement read; any failure shows the empty announcement (title "公告", 暂无内容). Loading,
/// marking read and every link go through AnnouncementDetailController; the page paints its state.
class AnnouncementDetailPage : public QWidget {
    Q_OBJECT
public:
    /// `parameters` are the route's: "id", else "modelId".
    explicit AnnouncementDetailPage(fw::RouteParameters parameters = {}, QWidget *parent = nullptr);

    bool isLoading() const;
    QString announcementTitle() const;
    QString createdAt() const;
    QString content() const;
    bool isWideLayout() const { return m_wide; }
    MarkdownView *markdownView() const { return m_markdown; }
    /// The title card's shown title ("公告" when the record has none) and age text.
    QString shownTitle() const;
    QString _formatTime(const QString &createdAt) const;

    /// The customer-service chat link ("ZORVIK_CUSTOMER_SERVICE_URL").
    static QString customerServiceUrl();
    /// The layout rule for the space below the app bar.
    static bool usesWideLayout(int width, int height) { return width > 700 && width > height; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *buildTitleCard();
    QWidget *buildContentCard();
    QWidget *buildServiceCard();

    QPointer<AnnouncementDetailController> m_controller;
    bool m_wide = false;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_shown = nullptr;
    MarkdownView *m_markdown = nullptr;
};
