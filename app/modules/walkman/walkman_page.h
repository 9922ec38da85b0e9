#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

class QVBoxLayout;
class WalkmanController;

/// "/walkman": the record player, the current word, the play position and the transport bar,
/// or the loader or the empty view. Keeps no state: everything follows the controller.
class WalkmanPage : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal flingVelocity = 500; ///< logical pixels per second

    explicit WalkmanPage(QWidget *parent = nullptr);
    ~WalkmanPage() override;

    enum class Body { loading, empty, small, large };
    Body body() const { return m_body; }
    /// Whether the tablet sizes are in use.
    bool tabletSizes() const { return m_tablet; }

    QCoro::Task<> _handleWordTap(QString word);
    void _showSettingsDialog();
    /// The centre button of either bar: pause, resume or start.
    void centreAction();
    /// The list action of the app bar: the word picker, or the selector while no words are loaded.
    void chooseWords();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _rebuild();
    Body _wantedBody(bool *tablet) const;
    QWidget *_buildEmptyState(bool tablet);
    QWidget *_buildPlayer(bool large, bool tablet);
    QWidget *_buildControlBar(bool large);
    void _placeBars();

    struct FloatingBar {
        QPointer<QWidget> area;
        QPointer<QWidget> bar;
        int inset;
    };
    QList<FloatingBar> m_bars;

    QPointer<WalkmanController> m_controller;
    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_bodyWidget = nullptr;
    Body m_body = Body::empty;
    bool m_tablet = false;
    bool m_built = false;
    // The fling: the drag's last two samples of position and event time.
    qreal m_dragY = 0;
    quint64 m_dragTime = 0;
    qreal m_prevY = 0;
    quint64 m_prevTime = 0;
    bool m_dragging = false;
};
