/*
 * Wraps a DevPage in a margin-free layout once the container holds a DevController.
 */
#include "modules/dev/dev_page_with_binding.h"

#include "framework/container.h"
#include "modules/dev/dev_controller.h"
#include "modules/dev/dev_page.h"

#include <QVBoxLayout>

DevPageWithBinding::DevPageWithBinding(QWidget *parent) : QWidget(parent)
{
    auto &container = fw::Container::instance();
    // Has to come before the DevPage is built, since DevPage::controller() throws when none is
    // registered.
    if (!container.isRegistered<DevController>())
        container.put<DevController>(std::make_unique<DevController>());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new DevPage(this);
    layout->addWidget(m_page);
}
