/*
 * Frames a page whose body is deleted and built anew by the subclass's `buildBody` when the width
 * class or theme changes. The constructor builds no body, because a virtual call there would not
 * reach the subclass; `startBuilding` does so later.
 */
#include "modules/text_check/widgets/text_tool_page.h"

#include "design/theme_watch.h"
#include "utils/screen_utils.h"
#include "widgets/app_bar_factory.h"
#include "widgets/page_frame.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

TextToolPage::TextToolPage(const QString &objectName, const QString &title, QWidget *parent) : QWidget(parent)
{
    setObjectName(objectName);
    m_bodyRow = framePage<QHBoxLayout>(this, AppBarFactory::standard(title));
    m_wide = width() >= ScreenUtils::tabletMinWidth;
}

void TextToolPage::startBuilding()
{
    _rebuild();
    ThemeWatch::onThemeChanged(this, [this] { _rebuild(); });
}

void TextToolPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= ScreenUtils::tabletMinWidth;
    if (wide != m_wide || !m_built) {
        m_wide = wide;
        _rebuild();
    }
}

void TextToolPage::_rebuild()
{
    // Pointers a subclass keeps into the old body dangle from here on, so `buildBody` has to renew
    // them.
    delete m_body;
    m_body = new QWidget;
    m_bodyRow->addWidget(m_body);
    m_built = true;
    buildBody(m_body);
}

void TextToolPage::centredRow(QWidget *body, int maxWidth, int gap, QWidget *left, QWidget *right)
{
    auto *centre = new QWidget;
    centre->setMaximumWidth(maxWidth);
    auto *row = new QHBoxLayout(centre);
    row->setContentsMargins(24, 20, 24, 0);
    row->setSpacing(gap);
    row->addWidget(left, 5);
    row->addWidget(right, 6);
    auto *layout = new QHBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    // The centre takes nearly all the width up to `maxWidth`; the stretches share the rest: a 1600
    // px body with a maximum of 1200 leaves 200 on each side.
    layout->addStretch(1);
    layout->addWidget(centre, 100);
    layout->addStretch(1);
}
