#pragma once

#include "modules/radio/models/radio_station.h"

#include <QPointer>
#include <QWidget>

class GlyphButton;
class QVariantAnimation;
class RadioController;

/// The ring that turns around the cover of the playing station: once every 3 s.
class _RotatingVinylRing : public QWidget {
    Q_OBJECT
public:
    static constexpr int periodMs = 3000;
    explicit _RotatingVinylRing(QColor color, QWidget *parent = nullptr);
    qreal angle() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    QVariantAnimation *_controller = nullptr;
};

/// Parallel 45° white stripes 10 px apart over the whole painted area.
class _DiagonalStripePainter {
public:
    static void paint(QPainter &painter, const QRectF &area);
};

/// One station in the list or the favourites sheet: cover, name, category tag and dial label,
/// and a live badge while it plays or a heart otherwise. A tap selects the station; the heart
/// toggles the favourite.
class RadioStationCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardHeight = 92;

    RadioStationCard(RadioStation station, int index, QWidget *parent = nullptr);

    const RadioStation station;
    const int index;

    bool isSelected() const;
    bool isPlayingStation() const;
    QString frequencyLabel() const;
    GlyphButton *heartButton() const { return m_heart; }
    _RotatingVinylRing *ring() const { return m_ring; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    QPointer<RadioController> m_controller;
    GlyphButton *m_heart = nullptr;
    _RotatingVinylRing *m_ring = nullptr;
    QWidget *m_liveBadge = nullptr;
};
