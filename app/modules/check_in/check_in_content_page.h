#pragma once

#include "widgets/effects/full_screen_confetti_widget.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class CheckInCalendarWidget;
class CheckInController;
class ProgressSpinner;
class QScrollArea;
class QVBoxLayout;
class UnifiedSliverRefreshControl;

/// The check-in button of the bottom bar: in flight, checked in, ready or locked (the first that
/// holds). A tap on the locked button explains what is missing.
class CheckInButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class State { checkingIn, checkedIn, ready, locked };

    explicit CheckInButton(CheckInController *controller, QWidget *parent = nullptr);

    State state() const { return m_state; }
    QString label() const;
    QColor fill() const;
    void refresh();

    QSize sizeHint() const override { return { 320, 50 }; }

    /// Turns, on its own timer, while the check-in is in flight.
    ProgressSpinner *spinner() const { return m_spinner; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void tapped();
    void placeSpinner();

    CheckInController *m_controller;
    ProgressSpinner *m_spinner;
    State m_state = State::locked;
};

/// What a participant sees: the challenge card (or today's targets while no challenge is loaded),
/// the calendar card, and the check-in button in a bar that stays in place. Pull-to-refresh
/// reloads the activity and the current month; confetti covers the page after a check-in.
class CheckInContentPage : public QWidget {
    Q_OBJECT
public:
    explicit CheckInContentPage(CheckInController *controller, QWidget *parent = nullptr);

    CheckInButton *checkInButton() const { return m_button; }
    CheckInCalendarWidget *calendar() const { return m_calendar; }
    QWidget *topCard() const { return m_topCard; }
    FullScreenConfettiWidget *confetti() const { return m_confetti; }
    QScrollArea *scrollArea() const { return m_scroll; }
    UnifiedSliverRefreshControl *refreshControl() const { return m_refresh; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildTopCard();
    void syncConfetti();

    CheckInController *m_controller;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_topCard = nullptr;
    CheckInCalendarWidget *m_calendar = nullptr;
    CheckInButton *m_button = nullptr;
    QScrollArea *m_scroll = nullptr;
    UnifiedSliverRefreshControl *m_refresh = nullptr;
    QPointer<FullScreenConfettiWidget> m_confetti;
};

/// The page shown while the activity loads: the same frame with shimmering placeholders.
class CheckInSkeletonPage : public QWidget {
    Q_OBJECT
public:
    explicit CheckInSkeletonPage(QWidget *parent = nullptr);

    static QWidget *_buildCardSkeleton(bool dark, int height);
};
