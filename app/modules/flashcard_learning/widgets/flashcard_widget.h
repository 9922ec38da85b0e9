#pragma once

#include "modules/flashcard_learning/models/flashcard_data.h"

#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <cmath>
#include <functional>

class QVariantAnimation;

/// The horizontal speed of a drag from its last pointer samples (the last 100 ms).
class FlashcardVelocityTracker {
public:
    static constexpr qint64 windowMs = 100;
    void reset() { m_samples.clear(); }
    void add(qint64 timeMs, qreal x);
    /// Logical px per second; 0 with fewer than two samples or no time between them.
    qreal velocity() const;

private:
    struct Sample {
        qint64 t;
        qreal x;
    };
    QList<Sample> m_samples;
};

/// One flashcard: the front (word or sentence) and, after a tap or a change of `flipTrigger`, the
/// back with the word's details, turned in a 600 ms perspective flip. A horizontal drag or fling
/// throws it right (known) or left (not known) and reports that once; a short, slow drag springs
/// back. While dragged the card tints green or red and shows which answer a release would give.
///
/// Live child views are shown only at rest; while the card moves or turns it paints a picture of
/// its face under the transform.
class FlashcardWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int flipMs = 600;
    static constexpr int settleMs = 250;
    static constexpr qreal throwShare = 0.2;
    static constexpr qreal throwVelocity = 500;
    static constexpr qreal hintOffset = 30;
    static constexpr qreal borderOffset = 50;

    struct Config {
        FlashcardData flashcard;
        std::function<void()> onSwipeLeft;
        std::function<void()> onSwipeRight;
        std::function<void()> onPlayWordAudio;
        std::function<void()> onPlayExampleAudio;
        std::function<void()> onFlippedToBack;
        bool isInteractive = true;
        bool isSentenceMode = false;
        int flipTrigger = 0;
        /// Whether the back builds its self-loading word sections.
        bool withSections = true;
    };

    enum class Release { right, left, back };
    /// What a release does at `dragX` with horizontal speed `velocityX` in a window `windowWidth`
    /// wide: thrown past 0.2 of the width or faster than 500 px/s (both strict), in the direction
    /// of the offset (zero counts as left); else put back.
    static Release releaseOutcome(qreal dragX, qreal velocityX, qreal windowWidth);

    explicit FlashcardWidget(Config config, QWidget *parent = nullptr);
    ~FlashcardWidget() override;

    /// The host's rebuild with another trigger value turns the card once.
    void setFlipTrigger(int trigger);
    /// Draws the card as a preview: scaled, faded, moved down, never live.
    void setPreview(qreal scale, qreal opacity, qreal dy);

    const Config &config() const { return m_config; }
    qreal dragX() const { return _dragX; }
    qreal dragY() const { return _dragY; }
    qreal rotation() const { return _rotation; }
    bool isDragging() const { return _isDragging; }
    bool isFlipped() const { return _isFlipped; }
    qreal flipValue() const { return _flipValue; }
    /// The face shown by live views right now (null while the card moves or turns).
    QWidget *liveFace() const;
    QWidget *frontFace() const { return m_front; }
    QWidget *backFace() const { return m_back; }
    /// The card colour for the current drag.
    QColor cardColor() const;
    /// Whether the drag hint ("已掌握" / "未掌握") is drawn.
    bool showsDragHint() const { return _isDragging && std::abs(_dragX) > hintOffset; }
    bool showsDragBorder() const { return _isDragging && std::abs(_dragX) >= borderOffset; }

    /// The front's texts: shown text and translation, by the card kind.
    static QString frontText(const FlashcardData &card, bool isSentenceMode);
    static QString frontTranslation(const FlashcardData &card, bool isSentenceMode);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void _setupAnimations();
    void _releasePointer();
    void _handleTap();
    void _handlePanStart();
    void _handlePanUpdate(QPointF delta);
    void _handlePanEnd(qreal velocityX);
    void _performFlip();
    void _animateCardOut(bool right);
    void _animateCardBack();
    void _playAudio(const QString &text);
    QWidget *_buildFrontSide();
    QWidget *_buildBackSide();
    void _ensureBack();
    void _updateLive();
    QPixmap _snapshot(QWidget *face);
    QRectF _cardRect() const;
    QTransform _cardTransform() const;
    void _paintSurface(QPainter &p, const QRectF &card, bool back) const;
    void _paintTopLabel(QPainter &p, const QRectF &card) const;

    Config m_config;
    QVariantAnimation *_flipController = nullptr;
    QVariantAnimation *m_settle = nullptr;
    qreal _flipValue = 0;
    qreal _dragX = 0;
    qreal _dragY = 0;
    qreal _rotation = 0;
    bool _isDragging = false;
    bool _isFlipped = false;
    int _lastFlipTrigger = 0;
    bool m_previewMode = false;
    qreal m_previewScale = 1;
    qreal m_previewOpacity = 1;
    qreal m_previewDy = 0;
    QWidget *m_front = nullptr;
    QWidget *m_back = nullptr;
    QWidget *m_progressLabel = nullptr;
    QPixmap m_frontShot;
    QPixmap m_backShot;
    bool m_pressed = false;
    bool m_panning = false;
    QPointF m_pressPos;
    QPointF m_lastPos;
    FlashcardVelocityTracker m_velocity;
};
