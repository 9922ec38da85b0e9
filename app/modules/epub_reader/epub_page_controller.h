#pragma once

#include <QObject>

/// Drives the paged view: the page it starts on and the moves the reader asks for. The view
/// reports the page it settles on through the reader's page-change handling.
class EpubPageController : public QObject {
    Q_OBJECT
public:
    static constexpr int turnMs = 300;

    explicit EpubPageController(int initialPage, QObject *parent = nullptr)
        : QObject(parent), m_initialPage(initialPage), m_page(initialPage)
    {
    }

    int initialPage() const { return m_initialPage; }
    /// The page the view shows or is moving to.
    int page() const { return m_page; }
    bool hasClients() const { return m_clients > 0; }
    void attach() { ++m_clients; }
    void detach() { --m_clients; }

    /// Moves the view in 300 ms with an ease-in-out curve.
    void animateToPage(int index)
    {
        m_page = index;
        Q_EMIT moveRequested(index, true);
    }
    /// Moves the view at once, before the next frame.
    void jumpToPage(int index)
    {
        m_page = index;
        Q_EMIT moveRequested(index, false);
    }
    /// What the view shows after a swipe (no move requested).
    void settle(int index) { m_page = index; }

Q_SIGNALS:
    void moveRequested(int index, bool animate);

private:
    int m_initialPage;
    int m_page;
    int m_clients = 0;
};
