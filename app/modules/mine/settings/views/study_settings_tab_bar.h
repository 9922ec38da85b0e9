#pragma once


#include "design/app_icon.h"
#include <QList>
#include <QWidget>

class QVariantAnimation;

/// The phone layout's category tabs: a frosted, rounded bar (radius 20) with three buttons of
/// equal width, an icon and a label each. The selected one sits on a primary-colour gradient with
/// a light bold label; the others are grey. The highlight moves in 200 ms, easing out. A tap
/// reports the button's index; the bar shows whatever index it is given.
class StudySettingsTabBar : public QWidget {
    Q_OBJECT
public:
    struct Tab {
        IconName glyph;
        QString label;
    };
    static constexpr int moveMs = 200;

    explicit StudySettingsTabBar(QList<Tab> tabs, int selected, QWidget *parent = nullptr);

    int selected() const { return m_selected; }
    void setSelected(int index);
    QString label(int index) const { return m_tabs.value(index).label; }
    /// The area of button `index`.
    QRect buttonRect(int index) const;

    /// 64 tall, taller where the labels need it at the current text scale.
    QSize sizeHint() const override;

Q_SIGNALS:
    void tapped(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QList<Tab> m_tabs;
    int m_selected;
    qreal m_highlight; // the highlight's position in buttons
    QVariantAnimation *m_move = nullptr;
};
