#include "modules/text_check/text_check_page.h"

#include "design/theme_watch.h"
#include "framework/container.h"
#include "framework/observable.h"
#include "modules/text_check/text_check_controller.h"
#include "modules/text_check/widgets/text_check_cards.h"
#include "utils/screen_utils.h"
#include "widgets/app_background.h"
#include "widgets/app_bar_factory.h"
#include "widgets/transparent_scroll_area.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

TextCheckPage::TextCheckPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TextCheckPage"));
    m_controller = fw::Container::instance().tryFind<TextCheckController>();
    auto *frame = new QWidget;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(AppBarFactory::standard(QStringLiteral("语法分析")));
    m_bodyHolder = new QWidget;
    auto *holderRow = new QHBoxLayout(m_bodyHolder);
    holderRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_bodyHolder, 1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AppBackground(frame));

    m_wide = width() >= ScreenUtils::tabletMinWidth;
    _rebuild();
    ThemeWatch::onThemeChanged(this, [this] { _rebuild(); });
    if (m_controller) {
        fw::bindView(this, { m_controller->showResult.notifier(), m_controller->checkResult.notifier() },
            [this] { _syncRightSide(); });
    }
}

void TextCheckPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The page fills the window, so its width is the window's width class.
    const bool wide = event->size().width() >= ScreenUtils::tabletMinWidth;
    if (wide != m_wide || !m_built) {
        m_wide = wide;
        _rebuild();
    }
}

void TextCheckPage::_rebuild()
{
    delete m_body;
    m_body = nullptr;
    m_empty = nullptr;
    m_resultScroll = nullptr;
    if (!m_controller)
        return;
    m_built = true;
    m_body = new QWidget;
    m_bodyHolder->layout()->addWidget(m_body);
    m_input = new TextCheckInputCard(*m_controller);
    m_action = new TextCheckActionButtons(*m_controller);
    m_results = new TextCheckResultCards(*m_controller);

    auto *inputColumn = new QWidget;
    auto *inputLayout = new QVBoxLayout(inputColumn);
    inputLayout->setSpacing(16);
    inputLayout->addWidget(m_input);
    inputLayout->addWidget(m_action);

    if (!m_wide) {
        inputLayout->setContentsMargins(16, 16, 16, 24);
        inputLayout->addWidget(m_results);
        inputLayout->addStretch(1);
        auto *layout = new QVBoxLayout(m_body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(makeTransparentScrollArea(inputColumn));
        return;
    }

    inputLayout->setContentsMargins(0, 0, 0, 24);
    inputLayout->addStretch(1);
    auto *centre = new QWidget;
    centre->setMaximumWidth(maxContentWidth);
    auto *row = new QHBoxLayout(centre);
    row->setContentsMargins(24, 20, 24, 0);
    row->setSpacing(24);
    row->addWidget(makeTransparentScrollArea(inputColumn), 5);
    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *resultColumn = new QWidget;
    auto *resultLayout = new QVBoxLayout(resultColumn);
    resultLayout->setContentsMargins(0, 0, 0, 24);
    resultLayout->addWidget(m_results);
    resultLayout->addStretch(1);
    m_resultScroll = makeTransparentScrollArea(resultColumn);
    rightLayout->addWidget(m_resultScroll);
    m_empty = new TextCheckEmptyState;
    rightLayout->addWidget(m_empty);
    row->addWidget(right, 6);
    auto *layout = new QHBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(centre, 100);
    layout->addStretch(1);
    _syncRightSide();
}

void TextCheckPage::_syncRightSide()
{
    if (!m_resultScroll || !m_empty || !m_results)
        return;
    const bool has = m_results->hasResult();
    m_resultScroll->setVisible(has);
    m_empty->setVisible(!has);
}
