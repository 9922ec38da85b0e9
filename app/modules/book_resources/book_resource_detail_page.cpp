/*
 * Builds the detail screen once in the constructor and again whenever the body crosses between the
 * narrow and the two-pane layout. The app bar and the download bar stay in place; only the content
 * widget between them is replaced. The controller supplies the resource for the cards and the
 * report dialog, and the page holds it weakly, so a missing one leaves the middle empty.
 */
#include "modules/book_resources/book_resource_detail_page.h"

#include "design/design_tokens.h"
#include "design/divider_line.h"
#include "design/icons.h"
#include "framework/container.h"
#include "modules/book_resources/controllers/book_resource_detail_controller.h"
#include "modules/book_resources/widgets/book_resource_detail_section.h"
#include "modules/book_resources/widgets/book_resource_download_button.h"
#include "modules/book_resources/widgets/book_resource_info_card.h"
#include "modules/book_resources/widgets/book_resource_report_dialog.h"
#include "modules/book_resources/widgets/book_resources_palette.h"
#include "widgets/app_bar_factory.h"
#include "widgets/page_frame.h"
#include "widgets/transparent_scroll_area.h"
#include "widgets/unified_app_bar_button.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

BookResourceDetailPage *BookResourceDetailPage::withResource(const BookResourceResponse &resource)
{
    fw::Container &container = fw::Container::instance();
    // Only the factory is stored here, with its own copy of `resource`; the lookup below makes the
    // controller, so it must come second.
    container.lazyPut<BookResourceDetailController>(
        [resource] { return std::make_unique<BookResourceDetailController>(resource); }, {}, false);
    return new BookResourceDetailPage(container.tryFind<BookResourceDetailController>());
}

BookResourceDetailPage::BookResourceDetailPage(BookResourceDetailController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("BookResourceDetailPage"));
    // The button's callback keeps a guarded pointer, so a tap after the controller is gone does
    // nothing.
    QPointer<BookResourceDetailController> c(controller);
    auto *flag = new UnifiedAppBarButton(
        Icons::flag,
        [c] {
            if (c)
                BookResourceReportDialog::show(c->resource);
        },
        QStringLiteral("举报资源"), false, BookResourcesPalette::warningRed());
    m_report = flag;
    QVBoxLayout *body = framePage(this, AppBarFactory::standard(QStringLiteral("图书详情"), { flag }));
    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    body->addWidget(m_body, 1);
    m_bar = new BookResourceDownloadButton(controller);
    body->addWidget(m_bar);
    // No layout pass has settled the body's size yet; `resizeEvent` corrects the choice made here.
    buildContent();
}

// Both comparisons are strict: a body of 1000 × 600 is wide, while 700 × 500 and 800 × 900 are
// not.
bool BookResourceDetailPage::wantsWide() const
{
    const QSize size = m_body->size();
    return size.width() > wideMinWidth && size.width() > size.height();
}

QScrollArea *BookResourceDetailPage::scrollColumn(const QList<QWidget *> &widgets)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->setSpacing(18);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    // Takes up the spare height, so short content stays at the top.
    layout->addStretch(1);
    return makeTransparentScrollArea(column);
}

void BookResourceDetailPage::buildContent()
{
    if (m_content) {
        // Deletion waits for the event loop; hiding takes the old content out of the layout's
        // space until then.
        m_content->hide();
        m_content->deleteLater();
    }
    m_wide = wantsWide();
    m_built = true;
    m_content = new QWidget;
    // The old cards go with the old content, so the accessors must not keep pointing at them, even
    // when the build stops early below.
    m_info = nullptr;
    m_section = nullptr;
    if (!m_controller) {
        m_bodyLayout->addWidget(m_content, 1);
        return;
    }
    const BookResourceResponse &resource = m_controller->resource;
    m_info = new BookResourceInfoCard(resource);
    m_section = new BookResourceDetailSection(resource);
    auto *disclaimer = new BookResourceDisclaimer;
    if (m_wide) {
        auto *row = new QHBoxLayout(m_content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // Stretch 2 to 3: without the line, 1000 pixels split into about 400 and 600, minimum
        // widths permitting.
        row->addWidget(scrollColumn({ m_info, disclaimer }), 2);
        auto *line = new QWidget;
        line->setFixedWidth(1);
        line->setAttribute(Qt::WA_StyledBackground);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(DividerLine::css(DesignTokens::isDark())));
        row->addWidget(line);
        row->addWidget(scrollColumn({ m_section }), 3);
    } else {
        auto *column = new QVBoxLayout(m_content);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(scrollColumn({ m_info, m_section, disclaimer }));
    }
    m_bodyLayout->addWidget(m_content, 1);
}

void BookResourceDetailPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The body's size settles after the page's; decide once it has.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Several resizes may queue several checks; after the first rebuild `m_wide` matches
            // and the rest do nothing.
            if (wantsWide() != m_wide)
                buildContent();
        },
        Qt::QueuedConnection);
}
