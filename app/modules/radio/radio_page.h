#pragma once

#include "modules/radio/models/radio_station.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;
class RadioController;
class RadioSearchFilter;
class UnifiedAppBarButton;

/// The mini player floating over the list: the current station, its status, a heart and the
/// play button; a tap elsewhere opens "/radio/detail".
class RadioMiniPlayer : public QWidget {
    Q_OBJECT
public:
    explicit RadioMiniPlayer(QWidget *parent = nullptr);

    QString statusText() const;
    QRect heartRect() const;
    QRect actionRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<RadioController> m_controller;
    QWidget *m_spinner = nullptr;
};

/// "/radio": search and category chips, the station list or a state view, the favourites
/// sheet, the disclaimer and the mini player. Leaving the page stops playback.
class RadioPage : public QWidget {
    Q_OBJECT
public:
    enum class Content { locating, restricted, loading, stations, empty };
    /// Cards built at once, and added each time the list is scrolled near its end: a list of
    /// tens of thousands of stations never builds them all in one turn of the event loop.
    static constexpr int revealStep = 60;

    explicit RadioPage(QWidget *parent = nullptr);
    ~RadioPage() override;

    Content content() const { return m_content; }
    /// Opens the favourites sheet, or the "暂无收藏的电台" snackbar without favourites.
    void showFavoritesOnly();

    UnifiedAppBarButton *refreshButton() const { return m_refresh; }
    /// The app-bar heart shown now: outlined without favourites, filled red with some.
    UnifiedAppBarButton *favoritesButton() const;
    RadioSearchFilter *searchFilter() const { return m_filter; }
    RadioMiniPlayer *miniPlayer() const { return m_mini; }
    QWidget *contentArea() const { return m_area; }
    QScrollArea *scrollArea() const { return m_scroll; }
    /// Cards of the station list built so far.
    int builtCards() const { return int(m_built); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Content _wantedContent() const;
    void _rebuild();
    void _refreshBar();
    void _placeMini();
    /// Builds the next revealStep cards of the filtered list.
    void _revealMore();

    QPointer<RadioController> m_controller;
    UnifiedAppBarButton *m_refresh = nullptr;
    UnifiedAppBarButton *m_favorites = nullptr;
    UnifiedAppBarButton *m_favoritesOn = nullptr;
    RadioSearchFilter *m_filter = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_area = nullptr;
    QVBoxLayout *m_areaLayout = nullptr;
    RadioMiniPlayer *m_mini = nullptr;
    Content m_content = Content::locating;
    bool m_tablet = false;
    /// The filtered stations of the present list, and the cards of it built so far.
    QList<RadioStation> m_shown;
    qsizetype m_built = 0;
    QVBoxLayout *m_cards = nullptr;
};
