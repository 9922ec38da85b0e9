#pragma once

#include <QWidget>

class DevPage;

/// The developer page for callers that push it without a route binding (the about page): it
/// registers a DevController when none is registered, then shows DevPage.
class DevPageWithBinding : public QWidget {
    Q_OBJECT
public:
    explicit DevPageWithBinding(QWidget *parent = nullptr);

    DevPage *page() const { return m_page; }

private:
    DevPage *m_page = nullptr;
};
