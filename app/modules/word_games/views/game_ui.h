#pragma once

#include "design/icon_name.h"

#include <QColor>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

/// Small building blocks of the game screens.
namespace GameUi {

QLabel *label(const QString &text, qreal px, int weight, const QColor &colour, QWidget *parent = nullptr);

/// Calls `restyle` with the theme's brightness after every theme switch while `owner` lives. The
/// game views hold the state of a game in progress and the colours it is drawn in: each lays the
/// colours of what it shows again through this, at once and without motion, so a switch keeps
/// the game where it stands.
void followTheme(QObject *owner, std::function<void(bool dark)> restyle);

/// Fills `owner` with a vertically scrolling page and returns the page's column (24 px margins),
/// the body of every small game.
QVBoxLayout *scrollingColumn(QWidget *owner);

/// A widget that paints a rounded fill with an optional border (and runs `onTap` on a click).
class Card : public QWidget {
    Q_OBJECT
public:
    explicit Card(QWidget *parent = nullptr) : QWidget(parent) { }
    void setLook(const QColor &fill, const QColor &border, qreal borderWidth, qreal radius);
    std::function<void()> onTap;
    QColor fill() const { return m_fill; }
    QColor border() const { return m_border; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor m_fill = Qt::transparent;
    QColor m_border = Qt::transparent;
    qreal m_borderWidth = 0;
    qreal m_radius = 12;
};

/// A square with `icon` painted in `colour`.
class IconView : public QWidget {
public:
    IconView(IconName icon, int side, const QColor &colour, QWidget *parent = nullptr);
    void setIcon(IconName icon, const QColor &colour);
    IconName icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconName m_icon;
    QColor m_colour;
};

/// A text button painted in `colour` (text) on a transparent fill, as dialogs use.
QPushButton *textButton(const QString &text, const QColor &colour, std::function<void()> onClick);

/// One button of a game dialog: what it answers and how it reads.
struct DialogButton {
    QString key;
    QString text;
    QColor colour;
};

/// A rounded (16 px) dialog with a title, lines 8 px apart and text buttons left to right.
/// Completes with the key of the button pressed, or nothing when it was dismissed (a tap outside
/// or back input, where `dismissible`) or there is no window. Enter presses the focused button,
/// else the last one.
QCoro::Task<std::optional<QString>> showDialog(
    QString title, QStringList lines, QList<DialogButton> buttons, bool dismissible, bool dark);

} // namespace GameUi
